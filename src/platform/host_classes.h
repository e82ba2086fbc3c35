#pragma once

// Class paths of the native host's classes, as the static-method bridge names
// them. One place, so every caller and the scripted host agree.
namespace felt::host {

inline constexpr const char* kActivity = "org/felt/app/AppActivity";
inline constexpr const char* kSdk = "org/felt/lib/SDK";
inline constexpr const char* kNetState = "org/felt/lib/NetState";
inline constexpr const char* kClipboardUtil = "org/felt/lib/ClipboardUtil";
inline constexpr const char* kUtilityExtension = "org/felt/ext/UtilityExtension";
// iOS names its bridge classes without a package path.
inline constexpr const char* kIosNetState = "NetState";

}  // namespace felt::host
