/*
 * Forwards each operation by its method name to one helper, which makes an argument-free static
 * call on the host class chosen at construction.
 */
#include "net/net_state.h"

namespace felt {

NativeResult NetState::call(const char* method) {
  return host_.callStaticMethod(className_, method, {});
}

// Whatever the host answers to the two listener calls is dropped.
void NetState::beginNetListener() {
  call("beginNetListener");
}
void NetState::stopNetListener() {
  call("stopNetListener");
}
NativeResult NetState::getNetWorkType() {
  return call("getNetWorkType");
}
NativeResult NetState::isNetwork() {
  return call("isNetwork");
}
NativeResult NetState::isWifi() {
  return call("isWifi");
}
NativeResult NetState::isWAN() {
  return call("isWAN");
}

}  // namespace felt
