#pragma once

// `felt --debugger PORT`: a Debug Adapter Protocol server on loopback for
// one editor at a time. Between frames poll() takes the connection and
// answers it; at a breakpoint, a step's end, a pause or an error on its way
// to the trap, the loop thread stops inside the hook and serves the client
// until it continues (or goes away), and nothing else runs meanwhile.
// Without breakpoints or a step under way the hook gets no line events, so
// an idle debugger costs the running modules nothing.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/tcp_listener.h"
#include "script/debugger_hook.h"
#include "script/debugger_inspect.h"
#include "script/debugger_sources.h"
#include "script/debugger_wire.h"
#include "script/lua_budget.h"

namespace felt {
class LineSink;
}

namespace felt::script {

class ScriptHost;

class Debugger final : public DebuggerHook, DebugKeeper {
 public:
  // Bytes waiting to go out at most; a client that reads nothing is dropped.
  static constexpr std::size_t kMaxOutbox = 16 * 1024 * 1024;
  // While stopped, the socket is looked at this often (seconds).
  static constexpr double kStoppedWait = 0.1;

  // Listens on 127.0.0.1:port (0: any free port); nullptr with `error` set
  // when it cannot.
  static std::unique_ptr<Debugger> start(ScriptHost& host, LineSink& log, std::uint16_t port,
                                         std::string* error);
  ~Debugger() override;
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;

  std::uint16_t port() const { return listener_->port(); }
  bool attached() const { return client_ != nullptr; }
  // Takes a waiting client and answers what it sent, waiting at most
  // `seconds` for input.
  void poll(double seconds = 0);

  int mask() const override;
  void onEvent(lua_State* L, lua_Debug* ar) override;
  void onError(lua_State* L) override;
  int keep(lua_State* L) override;

 private:
  enum class Step { None, In, Over, Out, Pause };
  struct Breakpoint {
    int line = 0;
    std::string condition;
  };
  // A variables reference: a frame's locals or upvalues, or a kept table.
  struct Reference {
    enum class Kind { Locals, Upvalues, Value } kind;
    int number;  // the frame's level, or the kept value's slot
  };

  Debugger(ScriptHost& host, LineSink& log, std::unique_ptr<TcpListener> listener);

  // Reads what the client sent within `seconds` and answers it.
  void pump(double seconds);
  void handle(const nlohmann::json& request);
  void handleStopped(const std::string& command, const nlohmann::json& arguments, nlohmann::json& body,
                     std::string& failure);
  void setBreakpoints(const nlohmann::json& arguments, nlohmann::json& body);
  void send(const nlohmann::json& message);
  void event(const std::string& name, nlohmann::json body = nlohmann::json::object());
  void flush();
  void drop(const std::string& why);
  void changedWants();

  bool breakpointHere(lua_State* L, lua_Debug* ar);
  bool conditionHolds(lua_State* L, const std::string& condition);
  void stop(lua_State* L, int baseLevel, const std::string& reason, const std::string& text);
  void resume(Step step);
  nlohmann::json stackTrace(const nlohmann::json& arguments);
  nlohmann::json variables(int reference);

  ScriptHost& host_;
  LineSink& log_;
  std::unique_ptr<TcpListener> listener_;
  std::unique_ptr<TcpSocket> client_;
  DapReader reader_;
  std::string outbox_;
  int seq_ = 1;
  DebugSources sources_;

  std::unordered_map<std::string, std::vector<Breakpoint>> breakpoints_;  // by file path
  std::unordered_set<int> breakpointLines_;                               // of any file
  bool stopOnErrors_ = false;
  Step step_ = Step::None;
  lua_State* stepThread_ = nullptr;
  int stepDepth_ = 0;

  // While stopped.
  lua_State* stopped_ = nullptr;
  int baseLevel_ = 0;
  bool resumed_ = false;
  bool evaluating_ = false;
  std::vector<Reference> references_;
  int keptValues_ = -1;  // registry reference of the table kept values live in
  int keptCount_ = 0;
  std::size_t memoryLimit_ = 0;  // the cap set aside while stopped
};

}  // namespace felt::script
