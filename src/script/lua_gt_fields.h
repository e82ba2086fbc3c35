#pragma once

// Every declared field of the client state as Lua's `gt` reaches it: one
// list drives the metatable (bind_gt_state.cpp) and the tests that walk all
// fields both ways. X(name, Kind), Kind one of the tags below.

namespace felt::script::gtkind {
struct Bool {};
struct Int {};
struct Int64 {};
struct Number {};
struct Text {};
struct NumberList {};  // std::vector<double>, a view
struct Scalar {};      // Value holding a number or a text, as the back end sent it
struct ScalarList {};  // std::vector<Value> of numbers or texts, a view
struct Table {};       // Value, a view while it holds a table
struct OptText {};
struct OptNumber {};
struct OptInt64 {};
struct OptBool {};
struct OptAddress {};  // std::optional<AddressRecord>, a view {ip=, port=}
struct ChannelApk {};  // DebugChannelApk, a view
struct ConstSize {};   // read-only
struct ConstVec2 {};
struct ConstPlatform {};
struct ConstScheduler {};
}  // namespace felt::script::gtkind

#define FELT_GT_FIELDS(X)          \
  X(debugMode, Bool)               \
  X(usePublish, Bool)              \
  X(debugChannelApk, ChannelApk)   \
  X(useFixIp, Bool)                \
  X(clientNewVerion, Text)         \
  X(clientTempApkName, Text)       \
  X(forceUpdate, Bool)             \
  X(simulatorDisable, Bool)        \
  X(curTimeStampIndia, Bool)       \
  X(debugHeart, Bool)              \
  X(googlePlayApk, Bool)           \
  X(autoChangeIpMax, Int)          \
  X(autoChangeIp, Bool)            \
  X(agreeProfile, Bool)            \
  X(customer, Text)                \
  X(maxLogNum, Int)                \
  X(screen_portrait, Bool)         \
  X(isCanSwitchLanguage, Bool)     \
  X(releaseMemory, Bool)           \
  X(printMemoryInfo, Bool)         \
  X(MASK_LAYER_OPACITY, Int)       \
  X(fontNormal, Text)              \
  X(defaultPackageName, Text)      \
  X(winSize, ConstSize)            \
  X(winCenter, ConstVec2)          \
  X(scheduler, ConstScheduler)     \
  X(targetPlatform, ConstPlatform) \
  X(channelId, Int)                \
  X(packageName, Text)             \
  X(appName, Text)                 \
  X(deviceBrand, Text)             \
  X(systemModel, Text)             \
  X(deviceInfoStr, Text)           \
  X(clientVersion, Text)           \
  X(facebookId, Text)              \
  X(facebookKey, Text)             \
  X(openId, Text)                  \
  X(token, Text)                   \
  X(expires, Text)                 \
  X(loginType, Int)                \
  X(changeIpCount, Int)            \
  X(isSync, Bool)                  \
  X(logFileName, Text)             \
  X(writeLog, Bool)                \
  X(logPath, Text)                 \
  X(writeLogName, Bool)            \
  X(storagePath, Text)             \
  X(pmdMsg, Text)                  \
  X(emergency, Bool)               \
  X(clickLobbyHead, Bool)          \
  X(shopActiveStartTime, Scalar)   \
  X(shopActiveEndTime, Scalar)     \
  X(shopActiveAddList, ScalarList) \
  X(shopCostList, NumberList)      \
  X(withdrawWay, Scalar)           \
  X(depositGold, Number)           \
  X(canWithDrawGold, Number)       \
  X(totalGold, Number)             \
  X(withdrawChannel, Scalar)       \
  X(payChannel, Scalar)            \
  X(threeCardGameCount, Int)       \
  X(pokerGameCount, Int)           \
  X(rummyGameCount, Int)           \
  X(rummyPoolGameCount, Int)       \
  X(dealeRummyGameCount, Int)      \
  X(treasureGameCount, Int)        \
  X(DaliyConfig, Table)            \
  X(TodayCheckIn, Int)             \
  X(SignInDays, Int)               \
  X(preloadRazorpay, Bool)         \
  X(razorPayKey, Text)             \
  X(razorPayAmount, Number)        \
  X(resVersion, OptText)           \
  X(scaleFactor, OptNumber)        \
  X(LoginServer, OptAddress)       \
  X(userInfo, Table)               \
  X(m_sec, OptInt64)               \
  X(m_usec, OptInt64)              \
  X(delayTime, OptNumber)          \
  X(IsSendheartbeat, OptBool)      \
  X(timeDifference, OptNumber)     \
  X(TotalRebate, Table)
