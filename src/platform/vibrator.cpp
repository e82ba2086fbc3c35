/*
 * Forwards a vibration request to the host activity and ignores the result.
 */
#include "platform/vibrator.h"

#include "platform/host_classes.h"
#include "platform/native_bridge.h"

namespace felt {

void HostVibrator::vibrate(double seconds) {
  bridge_.callStaticMethod(host::kActivity, kMethod, {static_cast<float>(seconds)});
}

}  // namespace felt
