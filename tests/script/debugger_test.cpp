// The debugger against a scripted client over a real loopback socket: the
// shell's Lua runs on this thread and stops in the hook, the client talks
// from a thread of its own as an editor would.
#include "script/debugger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <lua.hpp>
#include <map>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "script/debugger_wire.h"
#include "script_shell.h"

namespace felt::test {
namespace {

using nlohmann::json;
using script::Debugger;

// Line numbers below are the file's own.
constexpr const char* kModule = R"lua(local M = {}
local scale = 10
local function double(x)
  local twice = x * 2
  return twice
end
function M.run(n)
  local items = { n, n + 1, name = "deck" }
  local total = 0
  for i = 1, 3 do
    total = total + double(i) * scale
  end
  return total
end
function M.fail()
  local reason = "broken"
  error("table " .. reason)
end
function M.spin(n)
  local count = 0
  for i = 1, n do count = count + 1 end
  return count
end
return M
)lua";

// An editor's side of the conversation. Each wait is bounded by a deadline.
class DapClient {
 public:
  explicit DapClient(std::uint16_t port) {
    std::string error;
    socket_ = TcpSocket::create(TcpSocket::Family::Inet, &error);
    EXPECT_EQ(socket_->connect("127.0.0.1", port, 5), "");
  }

  // send may take only part of the bytes, so the rest is offered again from where it stopped; the
  // 1000 tries bound the loop if the peer takes nothing more.
  void sendRaw(const std::string& bytes) {
    std::size_t sent = 0;
    for (int tries = 0; sent < bytes.size() && tries < 1000; ++tries) {
      sent += socket_->send(std::string_view(bytes).substr(sent)).bytes;
    }
  }
  // Sends without waiting and returns the number that the response will carry as request_seq; call
  // uses it to find its own answer.
  int request(const std::string& command, json arguments = json::object()) {
    sendRaw(script::frameDapMessage(
        {{"seq", ++seq_}, {"type", "request"}, {"command", command}, {"arguments", std::move(arguments)}}));
    return seq_;
  }
  json call(const std::string& command, json arguments = json::object()) {
    const int seq = request(command, std::move(arguments));
    return next([seq](const json& m) { return m["type"] == "response" && m["request_seq"] == seq; });
  }
  // Takes the oldest such event not yet taken, even one that arrived before this call, so a stop
  // that a test leaves unread would be handed to the next wait.
  json eventNamed(const std::string& name) {
    return next([&name](const json& m) { return m["type"] == "event" && m["event"] == name; });
  }
  json stoppedAfter(const std::string& command) {
    EXPECT_TRUE(call(command, {{"threadId", 1}})["success"]) << command;
    return eventNamed("stopped");
  }
  // The top frame with a source.
  json topFrame() {
    const json trace = call("stackTrace", {{"threadId", 1}});
    for (const json& frame : trace["body"]["stackFrames"]) {
      if (frame.contains("source")) return frame;
    }
    ADD_FAILURE() << "no frame with a source: " << trace.dump() << "\n" << transcript_;
    return {{"line", 0}, {"id", 0}, {"name", ""}, {"source", {{"path", ""}, {"name", ""}}}};
  }
  // A failed evaluation comes back as text with an error prefix, so callers can check success and
  // failure on one string.
  std::string evaluate(const std::string& expression, int frameId) {
    const json r = call("evaluate", {{"expression", expression}, {"frameId", frameId}});
    return r["success"] == true ? r["body"]["result"].get<std::string>()
                                : "error: " + r["message"].get<std::string>();
  }
  // name -> value of a variables reference.
  std::map<std::string, json> variables(int reference) {
    std::map<std::string, json> rows;
    const json answer = call("variables", {{"variablesReference", reference}});
    for (const json& row : answer["body"]["variables"]) rows[row["name"]] = row;
    if (rows.empty()) ADD_FAILURE() << "no variables: " << answer.dump() << "\n" << transcript_;
    return rows;
  }
  // Drains and ignores what still arrives, and is true only once receive reports the socket
  // closed; any other result keeps it waiting until the ten seconds are up.
  bool closedByPeer() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string bytes;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!socket_->waitReadable(0.1)) continue;
      const IoResult r = socket_->receive(4096, bytes);
      if (r.error == "closed") return true;
    }
    return false;
  }
  void close() { socket_->close(); }

 private:
  // Looks through the messages already kept before it reads more, takes the first match and leaves
  // the rest in order for later waits. So when a response and a stopped event arrive in one read,
  // call takes the first and eventNamed finds the second. After ten seconds it records a failure
  // and returns an empty object.
  json next(const std::function<bool(const json&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
      for (auto it = seen_.begin(); it != seen_.end(); ++it) {
        if (wanted(*it)) {
          json found = *it;
          seen_.erase(it);
          return found;
        }
      }
      if (std::chrono::steady_clock::now() > deadline) {
        std::string all;
        for (const json& m : seen_) all += m.dump() + "\n";
        ADD_FAILURE() << "no such message in time; seen:\n" << all;
        return json::object();
      }
      if (!socket_->waitReadable(0.1)) continue;
      std::string bytes;
      socket_->receive(64 * 1024, bytes);
      reader_.feed(bytes);
      // One read may hold several messages or end inside one; the loop takes the whole ones.
      // Anything that is no object goes only into the transcript, since the predicates index by
      // key.
      while (std::optional<json> m = reader_.next()) {
        if (m->is_object()) seen_.push_back(*m);
        transcript_ += m->dump() + "\n";
      }
    }
  }

  std::unique_ptr<TcpSocket> socket_;
  script::DapReader reader_;
  std::deque<json> seen_;
  int seq_ = 0;

 public:
  std::string transcript_;
};

// Lua runs and the debugger is polled on the test's thread while the client talks from another;
// the two meet through the socket and the flags ready and done. A test starts the client, runs Lua
// while the client talks, then calls stopClient.
class DebuggerTest : public ::testing::Test {
 protected:
  DebuggerTest() {
    std::filesystem::create_directories(s.dir().path() / "dbg");
    s.dir().write("dbg/calc.lua", kModule);
    s.shell().files.addSearchPath(s.dir().dir());
    std::string error;
    debugger = Debugger::start(s.host(), sink, 0, &error);
    EXPECT_TRUE(debugger) << error;
  }
  // A fatal check can leave a test before it has joined the client, and destroying a joinable
  // std::thread ends the program.
  ~DebuggerTest() override { stopClient(); }

  std::string modulePath() { return script::DebugSources::normal(s.dir().file("dbg/calc.lua")); }

  // Runs `talk` on a client thread; this thread serves it between frames
  // until it says it is ready for the Lua to run.
  void startClient(std::function<void(DapClient&)> talk) {
    // The client signals ready itself; one that needs no Lua just finishes. Neither flag is
    // cleared here, so a test that starts a second client must clear done first or the wait below
    // ends at once.
    client = std::thread([this, talk] {
      DapClient c(debugger->port());
      talk(c);
      done = true;
    });
    pollUntil([this] { return ready.load() || done.load(); });
  }
  void pollUntil(const std::function<bool()>& condition) {
    // Without a client poll returns at once: the deadline bounds the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
      if (debugger) {
        debugger->poll(0.025);
      } else {
        std::this_thread::yield();
      }
    }
    EXPECT_TRUE(condition());
  }
  void stopClient() {
    if (!client.joinable()) return;
    // Polls while it waits, because the client may still be blocked on an answer, such as the one
    // to disconnect, that this thread has to give; a plain join would hold both until the client's
    // deadline.
    pollUntil([this] { return done.load(); });
    client.join();
  }
  // The handshake an editor makes, with breakpoints on the module's lines.
  static void handshake(DapClient& c, const std::string& path, const json& breakpoints,
                        const json& filters = json::array()) {
    // Breakpoints and exception filters go in before attach and configurationDone, so they are in
    // place when the caller sets ready and Lua starts. Each call waits for its response, which
    // keeps that order.
    const json init = c.call("initialize", {{"adapterID", "felt"}, {"linesStartAt1", true}});
    EXPECT_TRUE(init["success"]);
    EXPECT_TRUE(init["body"]["supportsConditionalBreakpoints"]);
    c.eventNamed("initialized");
    const json set = c.call("setBreakpoints", {{"source", {{"path", path}}}, {"breakpoints", breakpoints}});
    for (const json& b : set["body"]["breakpoints"]) EXPECT_TRUE(b["verified"]) << set.dump();
    EXPECT_TRUE(c.call("setExceptionBreakpoints", {{"filters", filters}})["success"]);
    EXPECT_TRUE(c.call("attach")["success"]);
    EXPECT_TRUE(c.call("configurationDone")["success"]);
  }

  // Order matters on destruction: the debugger was started with this shell's host and with sink,
  // so it is declared after both and goes before them.
  ScriptShell s;
  std::ostringstream logText;
  struct Sink final : LineSink {
    std::ostringstream* out;
    explicit Sink(std::ostringstream* o) : out(o) {}
    void line(std::string_view text) override { *out << text << "\n"; }
  } sink{&logText};
  std::unique_ptr<Debugger> debugger;
  std::thread client;
  std::atomic<bool> ready{false};
  std::atomic<bool> done{false};
};

TEST_F(DebuggerTest, BreakpointLocalsStepsConditionAndContinueToTheEnd) {
  const std::string path = modulePath();
  startClient([this, path](DapClient& c) {
    handshake(c, path, json::array({{{"line", 9}}}));
    ready = true;

    json stopped = c.eventNamed("stopped");
    EXPECT_EQ(stopped["body"]["reason"], "breakpoint");
    json frame = c.topFrame();
    EXPECT_EQ(frame["line"], 9);
    EXPECT_EQ(frame["source"]["path"], path);
    EXPECT_EQ(frame["source"]["name"], "dbg/calc.lua");
    const int frameId = frame["id"];

    // Locals, a table expanded, upvalues.
    const json scopes = c.call("scopes", {{"frameId", frameId}})["body"]["scopes"];
    ASSERT_EQ(scopes.size(), 2u);
    auto locals = c.variables(scopes[0]["variablesReference"]);
    // run(5) makes items {5, 6, name = "deck"}. The length counts 5 and 6 but not the named entry,
    // so n * scale + #items below is 5 * 10 + 2 = 52.
    EXPECT_EQ(locals["n"]["value"], "5");
    EXPECT_EQ(locals["items"]["type"], "table");
    const int items = locals["items"]["variablesReference"];
    ASSERT_GT(items, 0);
    auto entries = c.variables(items);
    EXPECT_EQ(entries["[1]"]["value"], "5");
    EXPECT_EQ(entries["[2]"]["value"], "6");
    EXPECT_EQ(entries["name"]["value"], "\"deck\"");
    auto upvalues = c.variables(scopes[1]["variablesReference"]);
    EXPECT_EQ(upvalues["scale"]["value"], "10");
    EXPECT_EQ(upvalues["double"]["type"], "function");

    // Evaluation sees locals, upvalues and globals; a bad one says why.
    EXPECT_EQ(c.evaluate("n * scale + #items", frameId), "52");
    EXPECT_EQ(c.evaluate("type(string.format)", frameId), "\"function\"");
    EXPECT_NE(c.evaluate("nosuch.field", frameId).find("error: "), std::string::npos);
    EXPECT_NE(c.evaluate("n +", frameId).find("error: "), std::string::npos);
    EXPECT_GT(
        c.call("evaluate", {{"expression", "items"}, {"frameId", frameId}})["body"]["variablesReference"], 0);

    // Over, over, in, over, out.
    EXPECT_EQ(c.stoppedAfter("next")["body"]["reason"], "step");
    EXPECT_EQ(c.topFrame()["line"], 10);
    c.stoppedAfter("next");
    EXPECT_EQ(c.topFrame()["line"], 11);
    // The depth inside run is the measure for the next steps: stepping into double must add one
    // frame and stepping out must take it away.
    const int depthInRun = c.call("stackTrace", {{"threadId", 1}})["body"]["totalFrames"];
    c.stoppedAfter("stepIn");
    EXPECT_EQ(c.topFrame()["line"], 4);
    EXPECT_EQ(c.call("stackTrace", {{"threadId", 1}})["body"]["totalFrames"], depthInRun + 1);
    c.stoppedAfter("next");
    frame = c.topFrame();
    EXPECT_EQ(frame["line"], 5);
    EXPECT_EQ(c.evaluate("twice", frame["id"]), "2");
    c.stoppedAfter("stepOut");
    frame = c.topFrame();
    EXPECT_EQ(c.call("stackTrace", {{"threadId", 1}})["body"]["totalFrames"], depthInRun);
    EXPECT_TRUE(frame["line"] == 10 || frame["line"] == 11) << frame.dump();

    // A conditional breakpoint stops only where it holds.
    c.call("setBreakpoints", {{"source", {{"path", path}}},
                              {"breakpoints", json::array({{{"line", 4}, {"condition", "x == 3"}}})}});
    EXPECT_EQ(c.stoppedAfter("continue")["body"]["reason"], "breakpoint");
    frame = c.topFrame();
    EXPECT_EQ(frame["line"], 4);
    EXPECT_EQ(c.evaluate("x", frame["id"]), "3");
    EXPECT_TRUE(c.call("continue", {{"threadId", 1}})["success"]);
    c.eventNamed("terminated");
  });
  // A breakpoint set: line events on; the budget adds nothing within its limit.
  EXPECT_EQ(lua_gethookmask(s.L()), LUA_MASKLINE);
  // The loop adds (2 + 4 + 6) * 10 = 120, and n plays no part in the sum, so the other tests
  // expect 120 for run(1) and run(2) as well.
  EXPECT_EQ(s.eval("require('dbg.calc').run(5)").asInteger(), 120);
  EXPECT_EQ(s.shell().errorTrap.trapCount(), 0u) << s.console();
  // Must come before stopClient, since the client is still waiting for terminated and would
  // otherwise sit out its deadline.
  debugger.reset();  // the run ends: the client hears so
  stopClient();
}

TEST_F(DebuggerTest, ErrorsOnTheirWayToTheTrapStopWithTheStackThere) {
  const std::string path = modulePath();
  startClient([this, path](DapClient& c) {
    handshake(c, path, json::array(), json::array({"errors"}));
    ready = true;
    const json stopped = c.eventNamed("stopped");
    EXPECT_EQ(stopped["body"]["reason"], "exception");
    EXPECT_NE(stopped["body"]["text"].get<std::string>().find("table broken"), std::string::npos);
    const json frame = c.topFrame();
    EXPECT_EQ(frame["line"], 17);
    EXPECT_EQ(frame["name"], "fail");
    EXPECT_EQ(c.evaluate("reason", frame["id"]), "\"broken\"");
    EXPECT_TRUE(c.call("continue", {{"threadId", 1}})["success"]);
    // Errors a module catches itself never reach the trap: no stop.
    EXPECT_TRUE(c.call("threads")["success"]);
    c.call("disconnect");
  });
  EXPECT_FALSE(s.run("require('dbg.calc').fail()"));
  EXPECT_TRUE(s.run("pcall(require('dbg.calc').fail)"));
  EXPECT_EQ(s.shell().errorTrap.trapCount(), 1u);
  EXPECT_NE(s.console().find("table broken"), std::string::npos);
  stopClient();
}

TEST_F(DebuggerTest, PauseStopsAtTheNextLineAndStoppedTimeIsNotTheBudgets) {
  // The budget's clock moves only when the client asks for it, from inside
  // the stop: a stop of 10 s in a 1 s budget must not end the entry.
  ManualClock clock;
  s.host().setBudgetClock(&clock);
  s.host().setTimeBudget(1.0);
  lua_pushlightuserdata(s.L(), &clock);
  lua_pushcclosure(
      s.L(),
      [](lua_State* L) {
        static_cast<ManualClock*>(lua_touserdata(L, lua_upvalueindex(1)))->advance(lua_tonumber(L, 1));
        return 0;
      },
      1);
  lua_setglobal(s.L(), "advanceClock");
  startClient([this](DapClient& c) {
    handshake(c, modulePath(), json::array());
    // Sent while no Lua is running; the stop comes with the first line that runs afterwards.
    EXPECT_TRUE(c.call("pause", {{"threadId", 1}})["success"]);
    ready = true;
    EXPECT_EQ(c.eventNamed("stopped")["body"]["reason"], "pause");
    // Runs on the script's thread inside the stop and moves the clock by ten times the budget; the
    // function returns no value, hence nil.
    EXPECT_EQ(c.evaluate("advanceClock(10)",
                         c.call("stackTrace", {{"threadId", 1}})["body"]["stackFrames"][0]["id"]),
              "nil");
    c.call("continue", {{"threadId", 1}});
    c.call("disconnect");
  });
  // Enough iterations after the stop for the budget to notice if the ten seconds had been charged
  // to it.
  EXPECT_EQ(s.eval("require('dbg.calc').spin(200000)").asInteger(), 200000);
  EXPECT_EQ(s.shell().errorTrap.trapCount(), 0u) << s.console();
  stopClient();
}

TEST_F(DebuggerTest, TheBudgetEndsARunawayWhileLinesAreWatchedAndTheBreakpointStillStopsAfter) {
  startClient([this](DapClient& c) {
    handshake(c, modulePath(), json::array({{{"line", 9}}}));
    ready = true;
    EXPECT_EQ(c.eventNamed("stopped")["body"]["reason"], "breakpoint");
    EXPECT_TRUE(c.call("continue", {{"threadId", 1}})["success"]);
    c.call("disconnect");
  });
  // A real watcher past a short budget, every line looked at meanwhile.
  s.host().setTimeBudget(0.05);
  // The breakpoint is in the other file, so nothing here stops; the watcher has to end the loop
  // while each line raises an event.
  EXPECT_FALSE(s.run("local n = 0\nwhile true do n = n + 1 end"));
  EXPECT_NE(s.console().find("test.lua:2: time budget exceeded"), std::string::npos) << s.console();
  // Whatever the interrupt armed must be gone again, leaving just the line events the breakpoint
  // needs.
  EXPECT_EQ(lua_gethookmask(s.L()), LUA_MASKLINE);
  s.host().setTimeBudget(5);
  EXPECT_EQ(s.eval("require('dbg.calc').run(5)").asInteger(), 120);
  stopClient();
  EXPECT_EQ(s.shell().errorTrap.trapCount(), 1u) << s.console();
}

TEST_F(DebuggerTest, TheClientGoingAwayResumesTheRunAndDropsItsBreakpoints) {
  startClient([this](DapClient& c) {
    handshake(c, modulePath(), json::array({{{"line", 11}}}));
    ready = true;
    c.eventNamed("stopped");
    // No continue and no disconnect: the closed socket alone has to release the stopped run.
    c.close();
  });
  EXPECT_EQ(s.eval("require('dbg.calc').run(1)").asInteger(), 120);
  stopClient();
  EXPECT_NE(logText.str().find("debugger: the client went away; the run goes on"), std::string::npos)
      << logText.str();
  EXPECT_FALSE(debugger->attached());
  // Nothing watched any more: no hook at all again.
  EXPECT_EQ(lua_gethookmask(s.L()), 0);
  EXPECT_EQ(s.eval("require('dbg.calc').run(2)").asInteger(), 120);
}

TEST_F(DebuggerTest, NoLineEventsUntilSomethingIsWatchedAndModulesCannotReachTheHook) {
  EXPECT_EQ(lua_gethookmask(s.L()), 0);
  std::atomic<bool> looked{false};
  startClient([this, &looked](DapClient& c) {
    handshake(c, modulePath(), json::array());
    ready = true;
    // Attached until this thread has looked at the hook.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!looked && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  });
  EXPECT_TRUE(debugger->attached());
  EXPECT_EQ(lua_gethookmask(s.L()), 0);
  EXPECT_TRUE(s.eval("debug.sethook == nil and debug.gethook == nil").asBool());
  // Releases the client, which holds a reference to looked; stopClient then joins it before looked
  // goes out of scope.
  looked = true;
  stopClient();
}

TEST_F(DebuggerTest, BrokenStreamsAreRefusedAndTheNextClientIsServed) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* logged;
  };
  // Each stream is bad in its header, whatever body follows: 99999999 is refused from the length
  // alone, and the 4000 letters never reach a blank line.
  const Case cases[] = {
      {"no length", "Foo: bar\r\n\r\n{}", "a message without Content-Length"},
      {"length not a number", "Content-Length: ten\r\n\r\n", "a Content-Length that is not a number"},
      {"body too big", "Content-Length: 99999999\r\n\r\n", "a message of 99999999 bytes (at most 1048576)"},
      {"endless header", std::string(4000, 'a'), "a header longer than 1024 bytes"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.what);
    // startClient returns as soon as done is set, so the value left by the last client must go.
    done = false;
    startClient([&one](DapClient& c) {
      c.sendRaw(one.bytes);
      EXPECT_TRUE(c.closedByPeer());
    });
    stopClient();
    EXPECT_NE(logText.str().find(std::string("debugger: the client's stream was refused: ") + one.logged),
              std::string::npos)
        << logText.str();
    EXPECT_FALSE(debugger->attached());
  }
  // A body that is no JSON object costs only itself; the stream goes on.
  done = false;
  startClient([](DapClient& c) {
    // [1,2] is five bytes and valid JSON, but an array. The reader must still step over exactly
    // those bytes for the next request to be understood.
    c.sendRaw("Content-Length: 5\r\n\r\n[1,2]");
    EXPECT_TRUE(c.call("initialize")["success"]);
    EXPECT_FALSE(c.call("noSuchCommand")["success"]);
    EXPECT_FALSE(c.call("stackTrace")["success"]);  // not stopped
  });
  stopClient();
  EXPECT_NE(logText.str().find("a message whose body is no JSON object was ignored"), std::string::npos);
  EXPECT_TRUE(s.run("local x = 1"));
}

}  // namespace
}  // namespace felt::test
