/*
 * Assembles the client session stack for tests, with a manual clock, recorded UI calls and a
 * loopback peer as the server. The constructor fills `services` with recorders, then builds the
 * socket, package definition, NetManager and CCManager in turn. Callbacks capture the rig and look
 * members up when called, which lets the socket refer to objects built after it. The peer works on
 * its own thread, so the waiting helpers step zero-length frames until a real-time deadline. UI
 * calls, hooks and watched events share one list, `calls`, so their order can be compared.
 */
#include "session/session_rig.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "net/msg_ids.h"
#include "net/proto_folder.h"

namespace felt::test {

namespace {

std::string repoRoot() {
  return (std::filesystem::path(FELT_SOURCE_DIR)).string() + "/";
}

// A name without an id becomes 0 instead of failing here, so a mistyped message tends to show up
// later as a wait that times out or an empty list.
std::uint32_t idOf(const std::string& message) {
  return findMsgId(message).value_or(0);
}

// Only the class name of a scene matters to the rig, so a bare scene stands for each module. Any
// module other than the two named counts as the login scene.
std::string sceneClassOf(const std::string& module) {
  if (module == kMainSceneModule) return "CCMainScene";
  if (module == kCreatePlaySceneModule) return "PlaySceneBase";
  return "CCLoginScene";
}

}  // namespace

bool KeptLines::contains(std::string_view part) const {
  for (const std::string& l : lines) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

Value msg(std::initializer_list<std::pair<const char*, Value>> fields) {
  Value t = Value::table();
  for (const auto& [k, v] : fields) t.set(k, v);
  return t;
}

// Members are initialised in the order the header declares them: `files` needs `dir`, `store`
// needs `files` and `log`, and `services` follows everything it refers to. The socket is still
// null here, so services receives a getter that reads it at call time.
SessionRig::SessionRig(std::string language, bool canSwitch)
    : files(repoRoot(), dir.dir()),
      store(files, log),
      director(clock),
      bus(log),
      gt(Size{1334, 750}, TargetPlatform::Linux, &director.getScheduler()),
      codec(log),
      probuf(codec, log),
      services{gt,      bus, store,    director.getScheduler(),
               clock,   log, director, [this] { return socket.get(); },
               nullptr, {},  {},       {},
               "",      ""} {
  // An empty argument leaves the key unset instead of storing an empty text.
  if (!language.empty()) store.setStringForKey("language", language);
  gt.isCanSwitchLanguage = canSwitch;
  // Chosen once, as the shell chooses it, before the registry loads.
  services.language = LanguageString::load(store, canSwitch).language();
  gt.channelId = 10049;
  // The codec needs the message definitions before the heartbeat answer is encoded at the end of
  // this constructor.
  registerProtoFolder(codec, files, "proto/", log);
  director.runWithScene(Scene::create("CCLoginScene"));
  director.step(0);

  // Entries have the form name:argument:argument, and called() compares the whole text, so
  // changing a format here breaks the tests that spell it out.
  auto record = [this](std::string call) { calls.push_back(std::move(call)); };
  SessionUi& ui = services.ui;
  ui.showLoadingTips = [record](const std::string& t) { record("showLoadingTips:" + t); };
  ui.removeLoadingTips = [record] { record("removeLoadingTips"); };
  ui.Messageage = [record](const std::string& t) { record("Messageage:" + t); };
  ui.delayMessageText = [record](const std::string& t, double d) {
    record(fmt::format("delayMessageText:{}:{}", t, d));
  };
  // The text is recorded before the popup is moved into `popups`; the other way round it would be
  // read from a moved-from object.
  ui.showCommonPopup = [this, record](SessionPopup p) {
    record("showCommonPopup:" + p.text);
    popups.push_back(std::move(p));
  };
  SessionHooks& h = services.hooks;
  h.getDeviceImei = [] { return std::string("imei-1"); };
  h.getPlatformNumber = [] { return std::int64_t{0}; };
  h.getClientVersion = [] { return std::string("1.1.2"); };
  h.getAppName = [] { return std::string("Felt"); };
  h.getPackageName = [] { return std::string("com.felt.app"); };
  h.getFacebookId = [] { return std::string("fb-id"); };
  h.getFacebookKey = [] { return std::string("fb-key"); };
  h.getIsSimulator = [] { return false; };
  h.sendClicksData = [record](const Value& id, std::int64_t n, const std::string& d) {
    record(fmt::format("sendClicksData:{}:{}:{}", id.toText(), n, d));
  };
  h.doAppsFlyerTrackEvent = [record](const std::string& n, const std::string& v) {
    record("doAppsFlyerTrackEvent:" + n + ":" + v);
  };
  h.adEventRevenue = [record](const Value& token, double amount) {
    record(fmt::format("adEventRevenue:{}:{}", token.toText(), amount));
  };
  h.updateSeviceNumber = [record] { record("updateSeviceNumber"); };
  h.getLocationByGoogleApi = [record] { record("getLocationByGoogleApi"); };
  h.getShopViewConfig = [record] { record("getShopViewConfig"); };
  h.getBankConfig = [record] { record("getBankConfig"); };
  h.startKZRazorpay = [record](RazorpaySheet s) { record("startKZRazorpay:" + s.orderId + ":" + s.amount); };
  // The callback is kept, not run, so the update stays pending until a test calls updateDone[i].
  h.runModuleUpdate = [this, record](const std::string& modules, std::function<void()> done) {
    record("runModuleUpdate:" + modules);
    updateDone.push_back(std::move(done));
  };
  services.modules.showScene = [this, record](const std::string& module, const Value&) {
    record("showScene:" + module);
    shownModules.push_back(module);
    director.replaceScene(Scene::create(sceneClassOf(module)));
    return true;
  };
  // Only the util module's adEvent resolves; other lookups give an empty Value. The member is read
  // on each call, so a test can change it after construction.
  services.modules.moduleMember = [this](const std::string& module, const std::string& member) {
    return module == kUtilModule && member == "adEvent" ? adEvent : Value();
  };

  GameSocketSeams seams;
  // `net` and `manager` are still null when these lambdas are made. They are built before the
  // constructor ends, and the socket is not connected until later.
  seams.tipInfo = [this](std::string_view key) { return net->tip(key); };
  seams.showLoadingTips = ui.showLoadingTips;
  seams.removeLoadingTips = ui.removeLoadingTips;
  seams.reLogin = [this] { manager->reLogin(); };
  seams.runningSceneClassName = [this] {
    Scene* s = director.getRunningScene();
    return s ? s->getClassName() : std::string();
  };
  seams.showLoginScene = [this, record] {
    record("showLoginScene");
    director.replaceScene(Scene::create("CCLoginScene"));
  };
  socket = CCGameSocket::create(
      GameSocketServices{gt, bus, director.getScheduler(), clock, log, host, probuf}, std::move(seams));
  socket->setConnectTimeout(2);

  // The number source always returns its lower bound, which makes choices based on it repeatable.
  // The channel id is read on each call, so later changes to gt count.
  packageDefine = std::make_unique<CCPackageDefine>(
      gt, log, PackageHosts{}, [this] { return gt.channelId; },
      [](std::int64_t lo, std::int64_t) { return lo; });
  // The rig keeps ownership and services gets a plain pointer. It is set before NetManager and
  // CCManager are built, so both see it however they hold services.
  services.packageDefine = packageDefine.get();
  net = std::make_unique<NetManager>(services);
  manager = std::make_unique<CCManager>(services, *net);

  peer.start(0);
  gt.LoginServer = AddressRecord{"127.0.0.1", std::to_string(peer.port())};
  // The acknowledgement has no fields, so it is encoded once and the same bytes answer each
  // heartbeat request.
  const std::string ack = codec.encode("Client2SrvHeartBeatAck", Value::table()).value_or("");
  peer.answer(idOf("Client2SrvHeartBeatReq"), idOf("Client2SrvHeartBeatAck"), ack);
}

SessionRig::~SessionRig() {
  // Taken down by hand, users first: the manager was built on net, and both can reach the socket
  // through services. The peer stops last, after its client is gone.
  manager.reset();
  net.reset();
  socket.reset();
  peer.stop();
}

void SessionRig::connect() {
  // Handlers are registered first, so that a push sent straight after connecting finds them in
  // place.
  net->registerAllMsgListener();
  socket->connect("127.0.0.1", Value(std::to_string(peer.port())), true);
  // The peer accepts on its own thread; without this wait a push could be sent before it has a
  // connection to send on.
  peer.waitFor([this] { return peer.openConnections() > 0; });
}

void SessionRig::push(const std::string& message, const Value& body) {
  peer.push(idOf(message), codec.encode(message, body).value_or(""));
}

void SessionRig::watch(const std::string& name) {
  for (const auto& w : watches_) {
    // A repeated watch keeps the existing entry and its count. A second listener would count each
    // event twice.
    if (w->name == name) return;
  }
  // Each Watch is held by pointer because the listener captures its address, which must survive
  // the vector growing.
  watches_.push_back(std::make_unique<Watch>(Watch{name, {}}));
  Watch* w = watches_.back().get();
  bus.registerEventListener(
      Value(name), ListenerEntry{{w, this}, {}, [this, w](const Value&, std::span<const Value> args) {
                                   calls.push_back("event:" + w->name);
                                   w->args.push_back(args.empty() ? Value() : args[0]);
                                 }});
}

// An unwatched name and a watched one that has not fired both give 0.
std::size_t SessionRig::seen(const std::string& name) const {
  for (const auto& w : watches_) {
    if (w->name == name) return w->args.size();
  }
  return 0;
}

Value SessionRig::lastArg(const std::string& name) const {
  for (const auto& w : watches_) {
    if (w->name == name && !w->args.empty()) return w->args.back();
  }
  return {};
}

// The count is taken after watch and before the push, so earlier events do not satisfy the wait:
// with 2 already seen it stops at 3. A timeout returns silently, so the caller has to check the
// result.
void SessionRig::pushAndWait(const std::string& message, const Value& body, const std::string& event) {
  watch(event);
  const std::size_t before = seen(event);
  push(message, body);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (seen(event) == before && std::chrono::steady_clock::now() < deadline) {
    director.step(0);
    std::this_thread::yield();
  }
}

// `count` is the total since the rig started, not the number of new frames. Only frames that
// reached the rig's own peer are counted, not those sent to FlowRig's proxy.
bool SessionRig::waitForFrames(const std::string& message, std::size_t count) {
  const std::uint32_t id = idOf(message);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  auto enough = [&] {
    std::size_t n = 0;
    for (const devserver::PeerFrame& f : peer.frames()) n += f.msgId == id ? 1 : 0;
    return n >= count;
  };
  while (!enough() && std::chrono::steady_clock::now() < deadline) {
    director.step(0);
    std::this_thread::yield();
  }
  return enough();
}

std::vector<Value> SessionRig::received(const std::string& message) const {
  std::vector<Value> out;
  const std::uint32_t id = idOf(message);
  for (const devserver::PeerFrame& f : peer.frames()) {
    // A frame that cannot be decoded still adds an empty Value, so the result has one entry per
    // matching frame.
    if (f.msgId == id) out.push_back(codec.decode(message, f.body).value_or(Value()));
  }
  return out;
}

std::vector<std::string> SessionRig::receivedNames() const {
  std::vector<std::string> out;
  for (const devserver::PeerFrame& f : peer.frames()) out.emplace_back(getMsgNameById(f.msgId));
  return out;
}

// The predicate runs before the first frame and once more after the loop, so it must be
// repeatable. If it already holds, no frame is stepped.
bool SessionRig::runUntil(const std::function<bool()>& pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!pred() && std::chrono::steady_clock::now() < deadline) {
    director.step(0);
    std::this_thread::yield();
  }
  return pred();
}

void SessionRig::advance(double seconds) {
  // Rounds to the nearest whole frame: 0.6 s gives 36.5, cut to 36, while 0.004 s gives 0.74 and
  // moves nothing.
  const int frames = static_cast<int>(seconds * 60 + 0.5);
  for (int i = 0; i < frames; ++i) director.step(1.0f / 60);
}

bool SessionRig::called(const std::string& call) const {
  return indexOf(call) != calls.size();
}

// Finds the first exact match, or returns calls.size() when there is none. An absent call
// therefore sorts after every recorded one, so check called() before comparing positions.
std::size_t SessionRig::indexOf(const std::string& call) const {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == call) return i;
  }
  return calls.size();
}

}  // namespace felt::test
