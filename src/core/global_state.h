#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/line_sink.h"
#include "base/value.h"
#include "engine/geometry.h"

namespace felt {

class Scheduler;

enum class TargetPlatform { Android, IPhone, IPad, Windows, Mac, Linux };

// A proxy address; both parts stay text, as the address book hands them over.
struct AddressRecord {
  std::string ip;
  std::string port;
  friend bool operator==(const AddressRecord&, const AddressRecord&) = default;
};

struct DebugChannelApk {
  bool useDebug = false;
  int channelId = 10049;
  std::string appName;
  std::string packageName;
};

// Payment method identifiers; compared as they stand ("dockapy" included).
struct NewPayIdList {
  std::string dockpay = "dockapy";
  std::string wintecpay = "wintecpay";
  std::string upipay = "upipay";
  std::string razor = "razor";
  std::string razorpay = "razorpay";
  std::string grePay = "grePay";
  std::string sdkmpurse = "sdk-mpurse";
  std::string onionPay = "onionPay";
  std::string teffmedia = "teffmedia";
  std::string razorpaySdk = "razorpaySdk";
};

struct CommonZOrder {
  static constexpr int TIPS_VIEW = 9998;
  static constexpr int LOADING_TIPS = 9999;
};

struct EventType {
  static constexpr int NETWORK_ERROR = 1;
};

// Keys of the user-defaults store. Installed clients hold their data under
// these exact texts, "SAVE_ClinetToken" spelling included.
struct SaveKeyDef {
  static constexpr const char* SAVEKEY_IMEI = "SAVEKEY_IMEI";
  static constexpr const char* SAVE_USERNAME = "SAVE_USERNAME";
  static constexpr const char* SAVE_PASSWORD = "SAVE_PASSWORD";
  static constexpr const char* SAVE_SOUND_SET = "SAVE_SOUND_SET";
  static constexpr const char* SAVE_VIBRATE_SET = "SAVE_VIBRATE_SET";
  static constexpr const char* SAVE_FBTOKEN = "SAVE_FBTOKEN";
  static constexpr const char* SAVE_FBOPENID = "SAVE_FBOPENID";
  static constexpr const char* SAVE_FBEXPIRES = "SAVE_FBEXPIRES";
  static constexpr const char* SAVE_ServerIP = "SAVE_ServerIP";
  static constexpr const char* SAVE_ServerPort = "SAVE_ServerPort";
  static constexpr const char* SAVE_ClinetToken = "SAVE_ClinetToken";
  static constexpr const char* SAVE_LastLoginType = "SAVE_LastLoginType";
  static constexpr const char* SAVE_UPI_NAME = "SAVE_UPI_NAME";
  static constexpr const char* SAVE_UPI_MOBILE = "SAVE_UPI_MOBILE";
  static constexpr const char* SAVE_GET_SERVICETIME = "SAVE_GET_SERVICETIME";
  static constexpr const char* SAVE_PAYMENT_NAME = "SAVE_PAYMENT_NAME";
  static constexpr const char* SAVE_PAYMENT_PHONE = "SAVE_PAYMENT_PHONE";
  static constexpr const char* SAVE_LHD_SOUND_SET = "SAVE_LHD_SOUND_SET";
  static constexpr const char* SAVE_LHD_VIBRATE_SET = "SAVE_LHD_VIBRATE_SET";
  static constexpr const char* SAVE_POKERWAR_SOUND_SET = "SAVE_POKERWAR_SOUND_SET";
  static constexpr const char* SAVE_POKERWAR_VIBRATE_SET = "SAVE_POKERWAR_VIBRATE_SET";
};

// The client state `gt`. Updated modules read and write these fields by name,
// so names and value kinds are an interface. The event bus storage and the
// layer stack are services of their own (EventBus, the ui layer stack); the
// sound service and the socket client belong to the shell context.
struct GlobalState {
  GlobalState(Size windowSize, TargetPlatform platform, Scheduler* timerService = nullptr)
      : winSize(windowSize),
        winCenter{windowSize.width / 2, windowSize.height / 2},
        scheduler(timerService),
        targetPlatform(platform) {}

  bool isAndroidPlatform() const { return targetPlatform == TargetPlatform::Android; }
  bool isIOSPlatform() const {
    return targetPlatform == TargetPlatform::IPhone || targetPlatform == TargetPlatform::IPad;
  }

  // Build settings; applyBuildSettings fills them from the settings file.
  bool debugMode = false;
  bool usePublish = true;
  DebugChannelApk debugChannelApk;
  bool useFixIp = false;
  NewPayIdList newPayIdList;
  std::string clientNewVerion = "1.1.2";
  std::string clientTempApkName = "kz0928.apk";
  bool forceUpdate = true;
  bool simulatorDisable = false;
  bool curTimeStampIndia = true;
  bool debugHeart = false;
  bool googlePlayApk = false;
  int autoChangeIpMax = 3;
  bool autoChangeIp = true;
  bool agreeProfile = true;
  std::string customer;
  int maxLogNum = 5;
  bool screen_portrait = false;
  bool isCanSwitchLanguage = true;
  bool releaseMemory = true;
  bool printMemoryInfo = false;
  int MASK_LAYER_OPACITY = 160;
  std::string fontNormal;
  // Package name reported off Android, where no host answers.
  std::string defaultPackageName;

  // Platform facts, captured once.
  const Size winSize;
  const Vec2 winCenter;
  Scheduler* const scheduler;
  const TargetPlatform targetPlatform;

  // Device and app identity caches; empty or 0 means not yet known.
  int channelId = 0;
  std::string packageName;
  std::string appName;
  std::string deviceBrand;
  std::string systemModel;
  std::string deviceInfoStr;
  std::string clientVersion;
  std::string facebookId;
  std::string facebookKey;

  // Login state.
  std::string openId;
  std::string token;
  std::string expires;
  int loginType = 0;
  int changeIpCount = 0;
  bool isSync = false;

  // Logging state.
  std::string logFileName = "null";
  bool writeLog = false;
  std::string logPath = "null";
  bool writeLogName = false;
  std::string storagePath;

  // Lobby, account and shop figures.
  std::string pmdMsg;
  bool emergency = false;
  bool clickLobbyHead = false;
  // The promotion times and bonuses and the three channel codes are kept as
  // the back end sent them (numbers or texts); readers convert them.
  Value shopActiveStartTime = 0;
  Value shopActiveEndTime = 0;
  std::vector<Value> shopActiveAddList{0, 0, 0, 0, 0, 0};
  std::vector<double> shopCostList{100, 500, 1000, 3000, 5000, 8000};
  Value withdrawWay = 0;
  double depositGold = 0;
  double canWithDrawGold = 0;
  double totalGold = 0;
  Value withdrawChannel = 0;
  Value payChannel = 13;
  int threeCardGameCount = 0;
  int pokerGameCount = 0;
  int rummyGameCount = 0;
  int rummyPoolGameCount = 0;
  int dealeRummyGameCount = 0;
  int treasureGameCount = 0;
  Value DaliyConfig = Value::table();
  int TodayCheckIn = 0;
  int SignInDays = -1;
  bool preloadRazorpay = false;
  std::string razorPayKey;
  double razorPayAmount = 0;

  // Filled later by the modules that own them; absent until then.
  std::optional<std::string> resVersion;
  std::optional<double> scaleFactor;
  std::optional<AddressRecord> LoginServer;
  Value userInfo;
  std::optional<std::int64_t> m_sec;
  std::optional<std::int64_t> m_usec;
  std::optional<double> delayTime;
  std::optional<bool> IsSendheartbeat;
  std::optional<double> timeDifference;
  Value TotalRebate;

  // Fields modules add at run time, and build settings of other layers.
  Value extra = Value::table();
};

// Copies the known build-setting keys of `settings` (a table, as read from
// the settings file) into gt. A key of the wrong kind is logged and skipped;
// keys gt does not know go to `extra`, where the layer that owns them reads
// them. Returns false when anything was skipped.
bool applyBuildSettings(GlobalState& gt, const Value& settings, LineSink& log);

}  // namespace felt
