/*
 * Pauses the director and the audio when the host reports background and undoes both on
 * foreground, with one flag pairing the two.
 */
#include "app/app_lifecycle.h"

namespace felt {

AppLifecycle::AppLifecycle(HostNotifications& notifications, Director& director, AudioEngine& audio,
                           UserDefault& userDefault)
    : director_(director), audio_(audio), userDefault_(userDefault) {
  // Both callbacks capture a raw this, so the object must stay alive and unmoved while they can
  // fire.
  notifications.addListener(HostNotifications::Kind::EnterBackground, kPriority,
                            [this] { enterBackground(); });
  notifications.addListener(HostNotifications::Kind::EnterForeground, kPriority,
                            [this] { enterForeground(); });
}

void AppLifecycle::enterBackground() {
  // Ahead of the guard, so repeated notices flush too.
  userDefault_.flush();
  // A second notice (the window minimized after losing focus) changes nothing.
  if (inBackground_) return;
  inBackground_ = true;
  director_.setPaused(true);
  // Only these ids are resumed later.
  pausedSounds_ = audio_.pauseAll();
}

void AppLifecycle::enterForeground() {
  if (!inBackground_) return;
  inBackground_ = false;
  director_.setPaused(false);
  for (int id : pausedSounds_) audio_.resume(id);
  pausedSounds_.clear();
  director_.requestRedraw();
}

}  // namespace felt
