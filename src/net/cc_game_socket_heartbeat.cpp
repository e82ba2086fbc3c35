/*
 * Watches the connection for silence and rebuilds it after a loss. Each update counts down to a
 * heartbeat or times the wait for its answer, then checks for a late login answer before it reads
 * and sends. A late answer, or a network change noticed by updateNetWork, leads to reloginServer,
 * which closes the connection, pauses, connects again and resends the login, or gives up with a
 * retry popup. The sign of heartbeatCD separates counting down from waiting, and isReconnectFlag
 * keeps a second reconnection from starting beside a running one.
 */
#include <cmath>
#include <memory>

#include "net/cc_game_socket.h"

namespace felt {

std::string CCGameSocket::tip(std::string_view key) const {
  return seams_.tipInfo ? seams_.tipInfo(key) : std::string(key);
}

std::int64_t CCGameSocket::wallSecond() const {
  return static_cast<std::int64_t>(std::floor(clock_.now()));
}

void CCGameSocket::scheduleOnce(std::function<void()> fn, float delay) {
  // The callback has to remove its own handle from pendingOnce_, but that handle exists only once
  // the scheduler returns it, so both share this slot. It is removed before fn runs, as fn may
  // schedule again.
  auto handle = std::make_shared<Scheduler::Handle>(0);
  *handle = scheduler_.scheduleOnce(
      [this, handle, fn = std::move(fn)](float) {
        std::erase(pendingOnce_, *handle);
        fn();
      },
      delay);
  pendingOnce_.push_back(*handle);
}

void CCGameSocket::setIsStartGame(bool start) {
  isStartGame = start;
  // A new session starts with a full set of reconnection attempts.
  if (start) loginReconnectNum = 0;
  registerMsgListener(heartBeatAckId_, {this, {}, [this](const Value& msg) { onRcvHeartbeat(msg); }});
}

void CCGameSocket::setIsCloseHeartBeat(bool close) {
  heartbeatCD = 4;
  closeHeartBeat = close;
}

void CCGameSocket::sendHeartbeat(bool checkNet) {
  if (!isStartGame) return;
  const double now = clock_.now();
  const double whole = std::floor(now);
  gt_.m_sec = static_cast<std::int64_t>(whole);
  // m_usec holds milliseconds: a clock of 12.3456 gives m_sec 12 and m_usec 346. A fraction that
  // rounds up to 1000 still sums correctly in onRcvHeartbeat.
  gt_.m_usec = static_cast<std::int64_t>(std::llround((now - whole) * 1000.0));
  if (!closeHeartBeat) {
    Value req = Value::table();
    req.set("UserID", playerUUID);
    sendMessage(heartBeatReqId_, req);
  }
  curReplayInterval = 0;
  isCheckNet = checkNet;
  // A negative value puts update into its waiting branch until an answer or the time limit sets it
  // back to 4.
  if (checkNet) heartbeatCD = -1;
}

void CCGameSocket::onRcvHeartbeat(const Value&) {
  // Rounded like the request stamp, so an instant answer reads 0 and never -1.
  const auto nowMs = static_cast<std::int64_t>(std::llround(clock_.now() * 1000.0));
  // Round trip in milliseconds: sent at 12.3456 and answered at 12.4 gives 12400 - 12000 - 346 =
  // 54.
  gt_.delayTime = static_cast<double>(nowMs - gt_.m_sec.value_or(0) * 1000 - gt_.m_usec.value_or(0));
  gt_.IsSendheartbeat = true;
  heartbeatCD = 4;
  lastReplayInterval = curReplayInterval;
}

void CCGameSocket::update(float delta) {
  pollPendingConnect();
  if (isStartGame) {
    if (heartbeatCD >= 0) {
      heartbeatCD -= delta;
      if (heartbeatCD < 0) sendHeartbeat(true);
    } else {
      curReplayInterval += delta;
      // With the default values, silence is noticed a little over 9 s after the last answer: 4 s
      // of countdown, then more than 5 s of waiting, both in frame time.
      if (isCheckNet && curReplayInterval > resume_time) {
        isCheckNet = false;
        heartbeatCD = 4;
        netWorkChangeFlag = true;
        // Cleared so that the guard in reloginServer lets this call through.
        isReconnectFlag = false;
        log_.line("heartbeat answer late by " + std::to_string(curReplayInterval) + " s, reconnecting");
        reloginServer("update");
      }
    }
  }
  watchLoginAnswer(delta);
  if (receive()) send();
}

// A proxy that takes the login and never answers would leave the loading
// overlay up for ever: past the heartbeat's wait it counts as a read failure.
void CCGameSocket::watchLoginAnswer(float delta) {
  if (loginAnswersAwaited_ == 0 || !isConnectSucc) return;
  loginWait_ += delta;
  if (loginWait_ <= resume_time) return;
  log_.line("login answer late by " + std::to_string(loginWait_) + " s, reconnecting");
  // Done before reconnecting, so the old connection's requests do not count against the next one.
  forgetLoginRequests();
  reloginServer(isStartGame ? "receive_1" : "receive_2");
}

void CCGameSocket::updateNetWork(float) {
  if (!isStartGame) return;
  if (!gt_.isIOSPlatform()) return;
  NativeResult type = netState_.getNetWorkType();
  if (type.value.isText() && type.value.asText() == NetState::kNoNetwork) {
    if (seams_.showLoadingTips) seams_.showLoadingTips(tip("ConnectFailCheckNet"));
    netWorkChangeFlag = true;
    isStartGame = false;
    return;
  }
  if (netWorkChangeFlag) {
    // Cleared first, so one network change asks for one reconnection.
    netWorkChangeFlag = false;
    reloginServer("netWorkRecover");
  }
}

void CCGameSocket::reloginServer(const std::string& desc) {
  log_.line("reloginServer desc:" + desc);
  log_.line(std::string("reloginServer isReconnectFlag:") + (isReconnectFlag ? "true" : "false"));
  if (isReconnectFlag) return;
  close();
  isReconnectFlag = true;

  std::int64_t lasted = 0;
  if (reconnectStartTime != 0) {
    lasted = wallSecond() - reconnectStartTime;
    if (lasted < 0) lasted = reconnectMaxInterval;  // clock set back
  }
  // Giving up takes both enough attempts and enough time. Three quick failures within 2 s go on to
  // a fourth attempt, while three slow ones lasting 20 s end the series.
  if (loginReconnectNum >= maxReconnectNum && lasted >= reconnectMaxInterval) {
    reconnectStartTime = 0;
    isReconnectFlag = false;
    if (seams_.removeLoadingTips) seams_.removeLoadingTips();
    Value gaveUp = Value::table();
    gaveUp.set("why", desc);
    gaveUp.set("gaveUp", true);
    gaveUp.set("attempts", loginReconnectNum);
    traceRow("reconnect", gaveUp);
    loginReconnectNum = 0;
    showRetryUi(tip("ConServerFail"), "reloginServer");
    return;
  }
  // Only the first attempt stamps the start, so the elapsed time covers the whole series.
  if (++loginReconnectNum == 1) reconnectStartTime = wallSecond();
  if (trace_ && trace_->enabled()) {
    Value fields = Value::table();
    fields.set("attempt", loginReconnectNum);
    fields.set("why", desc);
    trace_->emit("reconnect", fields);
  }

  scheduleOnce(
      [this, desc] {
        // Read when the delay ends, so an address changed in the meantime is the one used.
        const AddressRecord server = gt_.LoginServer.value_or(AddressRecord{});
        beginConnect(server.ip, Value(server.port), [this, desc](bool ok) {
          // Must come before the retry below, which would otherwise return at the guard and end
          // the series.
          isReconnectFlag = false;
          if (ok) {
            SendRelogin();
          } else {
            reloginServer(desc);
          }
        });
      },
      0.5f);
}

void CCGameSocket::SendRelogin() {
  if (seams_.reLogin) seams_.reLogin();
}

void CCGameSocket::onNetworkErrorEvent(const Value& eventType, std::span<const Value> args) {
  networkErrorEvt(eventType, args.empty() ? std::string() : args[0].toText());
}

void CCGameSocket::networkErrorEvt(const Value&, const std::string& errorInfo) {
  log_.line("networkErrorEvt errorInfo:" + errorInfo);
  // A bare "timeout" tells the player nothing; the retry tip does.
  if (errorInfo == "connection refused") {
    networkError = tip("ServerMaintenance");
  } else if (errorInfo == "timeout") {
    networkError = tip("ConnectTimeoutRetry");
  } else {
    networkError = errorInfo;
  }
}

void CCGameSocket::showRetryUi(const std::string&, const std::string& desc) {
  if (isPopupNetErrorTips) return;
  log_.line("showRetryUi desc:" + desc);
  isPopupNetErrorTips = true;

  const bool onLogin = seams_.runningSceneClassName && seams_.runningSceneClassName() == "CCLoginScene";
  RetryPopupRequest popup;
  popup.middleButtonText = onLogin ? "Ok" : "Retry";
  // The text shown is the last one networkErrorEvt stored, with a general tip when there is none.
  popup.text = networkError;
  if (popup.text.empty()) {
    log_.line("showRetryUi no network error text, using ConnectTimeoutRetry");
    popup.text = tip("ConnectTimeoutRetry");
  }
  popup.maskOpacity = gt_.MASK_LAYER_OPACITY;
  // The scene is judged when the popup opens: on the login scene the button only dismisses it. The
  // life check comes first because the popup may outlast the socket, and then no member can be
  // touched.
  popup.onPressed = [this, life = life_.watch(), retry = !onLogin, desc] {
    if (life.destroyed()) return;
    isPopupNetErrorTips = false;
    if (!retry) return;
    loginReconnectNum = 0;
    if (seams_.showLoadingTips) seams_.showLoadingTips("");
    scheduleOnce([this, desc] { reloginServer(desc); }, 0.1f);
  };
  if (seams_.showCommonPopup) seams_.showCommonPopup(std::move(popup));
}

}  // namespace felt
