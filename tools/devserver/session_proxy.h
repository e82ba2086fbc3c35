#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "base/line_sink.h"
#include "base/value.h"
#include "devserver/proxy_peer.h"

namespace felt {
class ProtoCodec;
}

namespace felt::devserver {

// The proxy side of a client's login session on top of a ProxyPeer: it
// answers the phone, token and general logins (issuing tokens), heartbeats,
// balance, time, game counts, sign-in days and room entry, follows every
// accepted login with the in-game push, and sends pushes on command.
class SessionProxy {
 public:
  struct Options {
    std::int64_t userId = 10001;
    std::string nickName = "Guest10001";
    std::int64_t gold = 5000;
    // The game the player is said to be in after a login; 0 is none.
    std::int64_t inGameId = 0;
    // The SMS code a phone login must carry; "" accepts any.
    std::string smsCode = "1234";
    // Seconds since the epoch as the server tells the time.
    std::function<std::int64_t()> serverTime;
  };

  explicit SessionProxy(Options options);
  ~SessionProxy();
  SessionProxy(const SessionProxy&) = delete;
  SessionProxy& operator=(const SessionProxy&) = delete;

  // Registers the schemas of `protoFolder` (a folder of .proto files) and
  // listens on 127.0.0.1:port (0 picks one).
  bool start(const std::string& protoFolder, std::uint16_t port, std::string* error = nullptr);
  void stop();
  ProxyPeer& peer() { return peer_; }
  std::uint16_t port() const { return peer_.port(); }

  // Pushes on command.
  void pushGoldChange(std::int64_t newGold);
  void pushMarquee(const std::string& msg);
  void pushMaintenance(const std::string& msg);
  void kickOut(std::int64_t reason);
  void pushTransWeb(const std::string& content);

  // Logins accepted so far (any kind).
  std::size_t loginsAccepted() const { return loginsAccepted_; }

 private:
  void run();
  void handle(const PeerFrame& frame);
  void send(const std::string& message, const Value& body);
  Value userInfo() const;
  void acceptLogin(const std::string& answer, Value ack);

  Options options_;
  // The player's gold as the server holds it; a gold push changes it, so
  // later balance answers agree with the push.
  std::atomic<std::int64_t> gold_;
  NullSink log_;
  std::unique_ptr<ProtoCodec> codec_;
  ProxyPeer peer_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::size_t handled_ = 0;
  std::mutex tokensMutex_;
  std::set<std::string> tokens_;
  std::set<std::string> phonesSeen_;
  std::atomic<std::size_t> loginsAccepted_{0};
  std::int64_t nextToken_ = 1;
};

}  // namespace felt::devserver
