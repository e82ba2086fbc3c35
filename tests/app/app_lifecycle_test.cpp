#include "app/app_lifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "devserver/session_proxy.h"
#include "engine/action_move.h"
#include "net/msg_ids.h"
#include "session/session_rig.h"

namespace felt {
namespace {

using Kind = HostNotifications::Kind;

// A logged-in client on the manual clock against the dev server's proxy,
// with the app's lifecycle wired to the host's notifications.
struct LifecycleRig : test::SessionRig {
  LifecycleRig()
      : proxy(devserver::SessionProxy::Options{}),
        audio(AudioEngine::createSilent(files, log)),
        lifecycle(notifications, director, *audio, store) {
    started = proxy.start((std::filesystem::path(FELT_SOURCE_DIR) / "proto").string(), 0);
    gt.LoginServer = AddressRecord{"127.0.0.1", std::to_string(proxy.port())};
    watch("SocketClosed");
  }
  ~LifecycleRig() { proxy.stop(); }

  bool logIn() {
    gt.loginType = LOGINTYPE::Guest;
    manager->connectGameSocket(Value("connecting"), {}, {}, "lifecycle");
    net->registerAllMsgListener();
    manager->sendMobileLogin(manager->getLoginMessageBody());
    return runUntil([this] { return socket->isStartGame; });
  }
  std::size_t heartbeatsReceived() {
    const auto frames = proxy.peer().frames();
    const std::uint32_t id = findMsgId("Client2SrvHeartBeatReq").value_or(0);
    return static_cast<std::size_t>(
        std::count_if(frames.begin(), frames.end(), [id](const auto& f) { return f.msgId == id; }));
  }
  // Runs 1/60 s frames for up to `seconds` until `done` holds. The proxy
  // answers on its own thread: while it answers heartbeats, the clock stands
  // until an awaited answer is in, as it would on a quick network.
  bool advanceUntil(double seconds, const std::function<bool()>& done, bool heartbeatsAnswered) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60) && !done(); ++frame) {
      director.step(1.0f / 60);
      if (heartbeatsAnswered) runUntil([this] { return socket->heartbeatCD >= 0 || !socket->isStartGame; });
    }
    return done();
  }

  devserver::SessionProxy proxy;
  bool started = false;
  HostNotifications notifications;
  std::unique_ptr<AudioEngine> audio;
  AppLifecycle lifecycle;
};

// What the proxy does with a client that stopped beating while it was away.
enum class ProxyMeanwhile { KeepsIt, DropsIt, ForgetsIt };

struct AwayCase {
  const char* name;
  double seconds;
  ProxyMeanwhile proxy;
  bool reconnects;
};

TEST(AppLifecycle, ReturningFromTheBackgroundKeepsOrRenewsTheSessionNeverHangs) {
  const AwayCase cases[] = {
      {"short, connection kept", 2, ProxyMeanwhile::KeepsIt, false},
      {"long, connection kept", 120, ProxyMeanwhile::KeepsIt, false},
      {"long, proxy dropped the silent client", 120, ProxyMeanwhile::DropsIt, true},
      // The connection still looks open but nothing comes back (a NAT that
      // forgot it): only the heartbeat's wait can find that out.
      {"long, proxy no longer answers", 120, ProxyMeanwhile::ForgetsIt, true},
  };
  for (const AwayCase& c : cases) {
    SCOPED_TRACE(c.name);
    LifecycleRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.logIn());
    rig.advanceUntil(
        1, [] { return false; }, true);
    const std::size_t beatsBefore = rig.heartbeatsReceived();

    rig.notifications.notify(Kind::EnterBackground);
    devserver::ProxyPeer& peer = rig.proxy.peer();
    if (c.proxy == ProxyMeanwhile::DropsIt) {
      peer.closeConnections();
      ASSERT_TRUE(peer.waitFor([&peer] { return peer.openConnections() == 0; }));
    }
    if (c.proxy == ProxyMeanwhile::ForgetsIt) peer.silence(findMsgId("Client2SrvHeartBeatReq").value_or(0));
    rig.advance(c.seconds);
    EXPECT_EQ(rig.heartbeatsReceived(), beatsBefore) << "a suspended app sends nothing";
    EXPECT_EQ(rig.seen("SocketClosed"), 0u) << "and reads nothing";

    rig.notifications.notify(Kind::EnterForeground);
    const bool answered = c.proxy == ProxyMeanwhile::KeepsIt;
    if (c.reconnects) {
      // Found within one heartbeat cycle (4 s, then 5 s of waiting), logged in again.
      EXPECT_TRUE(rig.advanceUntil(
          10, [&] { return rig.seen("SocketClosed") == 1; }, answered));
      rig.advance(0.6);
      EXPECT_TRUE(rig.runUntil([&] { return rig.proxy.loginsAccepted() == 2 && rig.socket->isStartGame; }));
    } else {
      EXPECT_TRUE(rig.advanceUntil(
          10, [&] { return rig.heartbeatsReceived() >= beatsBefore + 2; }, answered));
      EXPECT_EQ(rig.seen("SocketClosed"), 0u);
      EXPECT_EQ(rig.proxy.loginsAccepted(), 1u);
    }
  }
}

TEST(AppLifecycle, InTheBackgroundTheSettingsAreWrittenAndTimersActionsAndSoundsStandStill) {
  LifecycleRig rig;
  Scene* scene = rig.director.getRunningScene();
  ASSERT_NE(scene, nullptr);
  double timerTime = 0;
  rig.director.getScheduler().scheduleScriptFunc([&](float dt) { timerTime += dt; }, 0, false);
  Node::Ptr mover = Node::create();
  scene->addChild(mover);
  mover->runAction(MoveBy::create(10, Vec2(100, 0)));
  const int music = rig.audio->play2d("res/sfx/daojishi.mp3", true);
  const int pausedByGame = rig.audio->play2d("res/sfx/daojishi.mp3", true);
  ASSERT_NE(music, AudioEngine::kInvalidAudioId);
  rig.audio->pause(pausedByGame);
  rig.advance(1);
  const double timerBefore = timerTime;
  const float xBefore = mover->getPosition().x;

  rig.store.setStringForKey("SAVE_Last", "table 1009");

  rig.notifications.notify(Kind::EnterBackground);
  // The app may be killed from here on: what it saved is on disk.
  EXPECT_EQ(UserDefault(rig.files, rig.log).getStringForKey("SAVE_Last"), "table 1009");
  rig.notifications.notify(Kind::EnterBackground);  // a second notice changes nothing
  EXPECT_TRUE(rig.lifecycle.inBackground());
  EXPECT_EQ(rig.audio->getState(music), AudioEngine::AudioState::Paused);
  const double wallBefore = rig.clock.now();
  rig.advance(30);
  EXPECT_NEAR(rig.clock.now() - wallBefore, 30, 0.01) << "wall time passes";
  EXPECT_EQ(timerTime, timerBefore);
  EXPECT_EQ(mover->getPosition().x, xBefore);

  rig.notifications.notify(Kind::EnterForeground);
  EXPECT_EQ(rig.audio->getState(music), AudioEngine::AudioState::Playing);
  EXPECT_EQ(rig.audio->getState(pausedByGame), AudioEngine::AudioState::Paused)
      << "what the game paused stays paused";
  rig.advance(1);
  // Both go on from where they stood, not by the time away.
  EXPECT_NEAR(timerTime - timerBefore, 1, 0.02);
  EXPECT_NEAR(mover->getPosition().x - xBefore, 10, 0.2);
}

}  // namespace
}  // namespace felt
