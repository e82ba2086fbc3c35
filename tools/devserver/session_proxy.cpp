#include "devserver/session_proxy.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "net/msg_ids.h"
#include "net/proto_codec.h"

namespace felt::devserver {

namespace {

std::uint32_t idOf(std::string_view name) {
  return findMsgId(name).value_or(0);
}

Value fields(std::initializer_list<std::pair<const char*, Value>> items) {
  Value t = Value::table();
  for (const auto& [k, v] : items) t.set(k, v);
  return t;
}

// The peer has no frame callback, so new frames are looked for this often.
constexpr auto kPollInterval = std::chrono::milliseconds(2);

}  // namespace

SessionProxy::SessionProxy(Options options)
    : options_(std::move(options)), gold_(options_.gold), codec_(std::make_unique<ProtoCodec>(log_)) {
  if (!options_.serverTime) {
    options_.serverTime = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  }
}

SessionProxy::~SessionProxy() {
  stop();
}

bool SessionProxy::start(const std::string& protoFolder, std::uint16_t port, std::string* error) {
  std::vector<ProtoSource> sources;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(protoFolder, ec)) {
    if (entry.path().extension() != ".proto") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    sources.push_back({entry.path().filename().string(), text.str()});
  }
  if (sources.empty() || !codec_->registerProtoSources(sources)) {
    if (error) *error = "no usable schemas in " + protoFolder;
    return false;
  }
  if (!peer_.start(port, error)) return false;
  peer_.answer(idOf("Client2SrvHeartBeatReq"), idOf("Client2SrvHeartBeatAck"),
               codec_->encode("Client2SrvHeartBeatAck", Value::table()).value_or(""));
  running_ = true;
  thread_ = std::thread([this] { run(); });
  return true;
}

void SessionProxy::stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  peer_.stop();
}

void SessionProxy::run() {
  while (running_) {
    std::vector<PeerFrame> frames = peer_.frames();
    for (std::size_t i = handled_; i < frames.size(); ++i) handle(frames[i]);
    handled_ = frames.size();
    std::this_thread::sleep_for(kPollInterval);
  }
}

void SessionProxy::send(const std::string& message, const Value& body) {
  peer_.push(idOf(message), codec_->encode(message, body).value_or(""));
}

Value SessionProxy::userInfo() const {
  return fields({{"UserID", options_.userId}, {"NickName", options_.nickName}, {"GoldCoin", gold_.load()}});
}

void SessionProxy::acceptLogin(const std::string& answer, Value ack) {
  ack.set("Ret", 0);
  ack.set("userInfo", userInfo());
  send(answer, ack);
  ++loginsAccepted_;
  send("Client2ProxyPushInGame", fields({{"UserID", options_.userId}, {"GameID", options_.inGameId}}));
}

void SessionProxy::handle(const PeerFrame& frame) {
  const std::string name(getMsgNameById(frame.msgId));
  const Value req = codec_->decode(name, frame.body).value_or(Value::table());

  if (name == "Client2ProxyReqMoblieLogin") {
    const std::string phone = req.get("modileNum").asText();
    if (!options_.smsCode.empty() && req.get("smsCode").asText() != options_.smsCode) {
      send("Client2ProxyAckMoblieLogin", fields({{"Ret", 22}}));
      return;
    }
    std::string token;
    bool first = false;
    {
      std::lock_guard<std::mutex> lock(tokensMutex_);
      token = "tok-" + std::to_string(options_.userId) + "-" + std::to_string(nextToken_++);
      tokens_.insert(token);
      first = phonesSeen_.insert(phone).second;
    }
    send("Client2ProxyAckMoblieLogin", fields({{"Ret", 0}, {"Token", token}, {"FirstTime", first}}));
  } else if (name == "Client2ProxyReqTokenLogin") {
    bool known = false;
    {
      std::lock_guard<std::mutex> lock(tokensMutex_);
      known = tokens_.count(req.get("Token").asText()) != 0;
    }
    if (known) {
      acceptLogin("Client2ProxyAckTokenLogin", Value::table());
    } else {
      send("Client2ProxyAckTokenLogin", fields({{"Ret", 36}}));
    }
  } else if (name == "Client2ProxyReqLogin") {
    acceptLogin("Client2ProxyAckLogin", fields({{"FirstTime", loginsAccepted_ == 0}}));
  } else if (name == "Client2ProxyReqGetBalance") {
    send(
        "Client2ProxyAckGetBalance",
        fields(
            {{"Res", 0}, {"DepositGold", gold_.load()}, {"CanWithDrawGold", 0}, {"ToalGold", gold_.load()}}));
  } else if (name == "Client2ProxyReqTime") {
    send("Client2ProxyAckTime", fields({{"Ret", 0}, {"Timestamp", options_.serverTime()}}));
  } else if (name == "Client2ProxyReqGetGameCount") {
    send("Client2ProxyAckGetGameCount",
         fields({{"Ret", 0}, {"GameID", req.get("GameID")}, {"GameCount", 1}}));
  } else if (name == "Client2ProxyReqGetCumulativeDays") {
    send("Client2ProxyAckGetCumulativeDays",
         fields({{"Ret", 0}, {"DaliyConfig", "{}"}, {"TodayCheckIn", 0}, {"Days", 1}}));
  } else if (name == "Client2ProxyReqEnterGame") {
    send("Client2ProxyAckEnterGame",
         fields({{"Ret", 0}, {"GameID", req.get("GameID")}, {"ProdcutID", req.get("ProductID")}}));
  }
}

void SessionProxy::pushGoldChange(std::int64_t newGold) {
  gold_ = newGold;
  send("Client2ProxyPushGoldChange", fields({{"UserID", options_.userId}, {"NewGold", newGold}}));
}

void SessionProxy::pushMarquee(const std::string& msg) {
  send("Client2ProxyPushSysMsg", fields({{"Msg", msg}}));
}

void SessionProxy::pushMaintenance(const std::string& msg) {
  send("Client2ProxyPushSysMain", fields({{"Msg", msg}}));
}

void SessionProxy::kickOut(std::int64_t reason) {
  send("Client2ProxyKickOutUser", fields({{"UserID", options_.userId}, {"Reason", reason}}));
}

void SessionProxy::pushTransWeb(const std::string& content) {
  send("Client2ProxyTransWebMsg", fields({{"UserID", options_.userId}, {"Content", content}}));
}

}  // namespace felt::devserver
