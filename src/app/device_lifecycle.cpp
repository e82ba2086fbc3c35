/*
 * Ties the host's memory and GL context notifications to the asset caches, the GL device, the log
 * and the trace. The listeners hold the shell by reference, so it must outlive every notification
 * sent to them.
 */
#include "app/device_lifecycle.h"

#include "app/shell.h"
#include "engine/cache/memory_release.h"
#include "engine/render/gl_device.h"

namespace felt {

namespace {

// Before the scripts hear of it (none do today) and after nothing else.
constexpr int kDevicePriority = 50;

}  // namespace

void answerDeviceLifecycle(Shell& shell) {
  using Kind = HostNotifications::Kind;
  shell.notifications.addListener(Kind::MemoryWarning, kDevicePriority, [&shell] {
    const MemoryReleased released = releaseRebuildableMemory(shell.assets);
    shell.log.line("memory warning: " + released.describe());
    Value row = Value::table();
    row.set("textures", released.textures);
    row.set("images", released.images);
    row.set("glyphs", released.glyphs);
    row.set("bytes", released.totalBytes());
    shell.trace.emit("memory_warning", row);
  });
  shell.notifications.addListener(Kind::ContextLost, kDevicePriority, [&shell] {
    if (GlDevice* device = GlDevice::existing()) {
      device->loseContext();
      shell.log.line("GL context lost");
    }
  });
  shell.notifications.addListener(Kind::ContextRestored, kDevicePriority, [&shell] {
    GlDevice* device = GlDevice::existing();
    // Without a device, or with one that was not lost, there is nothing to restore.
    if (!device || !device->lost()) return;
    if (!device->restoreContext()) {
      shell.log.line("GL context could not be restored: nothing is drawn until it is");
      return;
    }
    shell.log.line("GL context restored");
    // The window draws only on request, so a still scene would not appear on the new context by
    // itself.
    shell.director.requestRedraw();
  });
}

}  // namespace felt
