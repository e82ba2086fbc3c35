/*
 * Answers each native call with a default result, whose ok is false, and ignores the arguments.
 */
#include "platform/native_bridge.h"

namespace felt {

NativeResult DesktopHost::callStaticMethod(const std::string&, const std::string&,
                                           const std::vector<NativeArg>&) {
  return {};
}

}  // namespace felt
