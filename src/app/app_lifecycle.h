#pragma once

#include <vector>

#include "app/host_notifications.h"
#include "engine/director.h"
#include "platform/audio_engine.h"
#include "platform/user_default.h"

namespace felt {

// What the background does to a running app, as a phone's system does it:
// the saved settings are written out (the app may be killed from there),
// the frames stand still (no timers, no actions, no socket ticks; only wall
// time passes) and the sounds that were playing pause. Coming back resumes
// those sounds and the frames where they stood, and draws at once. The
// socket's own rules then judge the connection: a proxy that dropped the
// silent client, or a heartbeat left unanswered, ends in a reconnection.
class AppLifecycle {
 public:
  // Heard after the app's relay of the same notifications to the bus.
  static constexpr int kPriority = 100;

  AppLifecycle(HostNotifications& notifications, Director& director, AudioEngine& audio,
               UserDefault& userDefault);

  bool inBackground() const { return inBackground_; }

 private:
  void enterBackground();
  void enterForeground();

  Director& director_;
  AudioEngine& audio_;
  UserDefault& userDefault_;
  bool inBackground_ = false;
  std::vector<int> pausedSounds_;
};

}  // namespace felt
