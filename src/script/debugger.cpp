#include "script/debugger.h"

#include <fmt/format.h>

#include <filesystem>
#include <limits>
#include <lua.hpp>

#include "base/line_sink.h"
#include "script/lua_runtime.h"
#include "script/script_host.h"

namespace felt::script {

namespace {

using nlohmann::json;

constexpr int kThreadId = 1;
constexpr int kMaxFrames = 200;

std::string textOf(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int numberOf(const json& object, const char* key, int otherwise) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<int>() : otherwise;
}

json capabilities() {
  return {{"supportsConfigurationDoneRequest", true},
          {"supportsConditionalBreakpoints", true},
          {"supportsEvaluateForHovers", true},
          {"supportTerminateDebuggee", false},
          {"exceptionBreakpointFilters",
           json::array(
               {{{"filter", "errors"}, {"label", "Errors that reach the error trap"}, {"default", false}}})}};
}

}  // namespace

std::unique_ptr<Debugger> Debugger::start(ScriptHost& host, LineSink& log, std::uint16_t port,
                                          std::string* error) {
  std::unique_ptr<TcpListener> listener = TcpListener::listen(port, error);
  if (!listener) return nullptr;
  log.line(fmt::format("debugger: listening on 127.0.0.1:{}", listener->port()));
  return std::unique_ptr<Debugger>(new Debugger(host, log, std::move(listener)));
}

Debugger::Debugger(ScriptHost& host, LineSink& log, std::unique_ptr<TcpListener> listener)
    : host_(host), log_(log), listener_(std::move(listener)), sources_(host.context().files) {
  host_.runtime().debugger = this;
}

Debugger::~Debugger() {
  if (client_) {
    event("terminated");
    flush();
  }
  host_.runtime().debugger = nullptr;
  host_.runtime().budget.refreshHook(host_.state());
}

int Debugger::mask() const {
  if (!client_) return 0;
  int wanted = 0;
  if (!breakpointLines_.empty() || step_ != Step::None) wanted |= LUA_MASKLINE;
  if (step_ == Step::Over || step_ == Step::Out) wanted |= LUA_MASKRET;
  return wanted;
}

void Debugger::changedWants() {
  TimeBudget& budget = host_.runtime().budget;
  budget.refreshHook(host_.state());
  if (stopped_ && stopped_ != host_.state()) budget.refreshHook(stopped_);
}

void Debugger::poll(double seconds) {
  while (std::unique_ptr<TcpSocket> incoming = listener_->accept()) {
    if (client_) {
      log_.line("debugger: a second client was turned away (one at a time)");
      continue;
    }
    client_ = std::move(incoming);
    log_.line("debugger: a client attached");
  }
  if (client_) pump(seconds);
}

void Debugger::pump(double seconds) {
  flush();
  if (!client_ || !client_->waitReadable(seconds)) return;
  std::string bytes;
  const IoResult read = client_->receive(64 * 1024, bytes);
  reader_.feed(bytes);
  while (client_) {
    std::optional<json> message = reader_.next();
    if (!message) break;
    if (message->is_null()) {
      log_.line("debugger: a message whose body is no JSON object was ignored");
      continue;
    }
    handle(*message);
  }
  if (!client_) return;
  if (!reader_.error().empty()) {
    drop("the client's stream was refused: " + reader_.error());
  } else if (!read.error.empty() && read.error != "timeout") {
    drop("the client went away");
  }
}

void Debugger::send(const json& message) {
  json framed = message;
  framed["seq"] = seq_++;
  outbox_ += frameDapMessage(framed);
  flush();
}

void Debugger::event(const std::string& name, json body) {
  send({{"type", "event"}, {"event", name}, {"body", std::move(body)}});
}

void Debugger::flush() {
  while (client_ && !outbox_.empty()) {
    const IoResult written = client_->send(outbox_);
    outbox_.erase(0, written.bytes);
    if (written.error == "timeout") break;
    if (!written.error.empty()) {
      drop("the client went away");
      return;
    }
  }
  if (outbox_.size() > kMaxOutbox) drop("the client reads nothing");
}

void Debugger::drop(const std::string& why) {
  log_.line("debugger: " + why + "; the run goes on");
  client_.reset();
  reader_ = DapReader();
  outbox_.clear();
  breakpoints_.clear();
  breakpointLines_.clear();
  stopOnErrors_ = false;
  step_ = Step::None;
  resumed_ = true;
  changedWants();
}

void Debugger::handle(const json& request) {
  const std::string command = textOf(request, "command");
  const json arguments = request.contains("arguments") && request["arguments"].is_object()
                             ? request["arguments"]
                             : json::object();
  json body = json::object();
  std::string failure;
  bool initialized = false;
  bool disconnect = false;
  if (textOf(request, "type") != "request" || command.empty()) {
    log_.line("debugger: a message that is no request was ignored");
    return;
  }
  if (command == "initialize") {
    body = capabilities();
    initialized = true;
  } else if (command == "launch" || command == "attach" || command == "configurationDone") {
    // The shell is already running: there is nothing to launch.
  } else if (command == "setBreakpoints") {
    setBreakpoints(arguments, body);
  } else if (command == "setExceptionBreakpoints") {
    stopOnErrors_ = false;
    if (arguments.contains("filters") && arguments["filters"].is_array()) {
      for (const json& filter : arguments["filters"]) stopOnErrors_ |= filter == "errors";
    }
  } else if (command == "threads") {
    body["threads"] = json::array({{{"id", kThreadId}, {"name", "loop"}}});
  } else if (command == "pause") {
    if (!stopped_) {
      step_ = Step::Pause;
      changedWants();
    }
  } else if (command == "disconnect" || command == "terminate") {
    disconnect = true;
  } else if (command == "continue" && !stopped_) {
    body["allThreadsContinued"] = true;
  } else if (command == "continue" || command == "next" || command == "stepIn" || command == "stepOut" ||
             command == "stackTrace" || command == "scopes" || command == "variables" ||
             command == "evaluate") {
    if (stopped_) {
      handleStopped(command, arguments, body, failure);
    } else {
      failure = "the run is not stopped";
    }
  } else {
    failure = fmt::format("'{}' is not supported", command);
  }
  json response = {{"type", "response"},
                   {"request_seq", numberOf(request, "seq", 0)},
                   {"command", command},
                   {"success", failure.empty()}};
  if (failure.empty()) {
    response["body"] = std::move(body);
  } else {
    response["message"] = failure;
  }
  send(response);
  if (initialized) event("initialized");
  if (disconnect) {
    flush();
    drop("the client disconnected");
  }
}

void Debugger::handleStopped(const std::string& command, const json& arguments, json& body,
                             std::string& failure) {
  if (command == "continue") {
    body["allThreadsContinued"] = true;
    resume(Step::None);
  } else if (command == "next") {
    resume(Step::Over);
  } else if (command == "stepIn") {
    resume(Step::In);
  } else if (command == "stepOut") {
    resume(Step::Out);
  } else if (command == "stackTrace") {
    body = stackTrace(arguments);
  } else if (command == "scopes") {
    const int level = numberOf(arguments, "frameId", 0) - 1;
    lua_Debug ar;
    if (level < baseLevel_ || !lua_getstack(stopped_, level, &ar)) {
      failure = "no such frame";
      return;
    }
    references_.push_back({Reference::Kind::Locals, level});
    const int locals = static_cast<int>(references_.size());
    references_.push_back({Reference::Kind::Upvalues, level});
    const int upvalues = static_cast<int>(references_.size());
    body["scopes"] =
        json::array({{{"name", "Locals"},
                      {"presentationHint", "locals"},
                      {"variablesReference", locals},
                      {"expensive", false}},
                     {{"name", "Upvalues"}, {"variablesReference", upvalues}, {"expensive", false}}});
  } else if (command == "variables") {
    body = variables(numberOf(arguments, "variablesReference", 0));
  } else {
    const int frameId = numberOf(arguments, "frameId", baseLevel_ + 1);
    const int level = std::max(frameId - 1, baseLevel_);
    MemoryCap& memory = host_.runtime().memory;
    // The evaluation is the module's code: the cap holds for it.
    memory.setLimit(memoryLimit_);
    evaluating_ = true;
    std::string error;
    const bool ok =
        debugEvaluate(stopped_, level, textOf(arguments, "expression"), host_.runtime().budget, error);
    evaluating_ = false;
    memory.setLimit(std::numeric_limits<std::size_t>::max());
    if (!ok) {
      failure = error;
      return;
    }
    const DebugVariable result = debugVariable(stopped_, "", -1, *this);
    lua_pop(stopped_, 1);
    body = {{"result", result.value}, {"type", result.type}, {"variablesReference", result.reference}};
  }
}

void Debugger::setBreakpoints(const json& arguments, json& body) {
  const json source =
      arguments.contains("source") && arguments["source"].is_object() ? arguments["source"] : json::object();
  const std::string path = DebugSources::normal(textOf(source, "path"));
  std::vector<Breakpoint> wanted;
  if (arguments.contains("breakpoints") && arguments["breakpoints"].is_array()) {
    for (const json& one : arguments["breakpoints"]) {
      if (!one.is_object()) continue;
      const int line = numberOf(one, "line", 0);
      if (line > 0) wanted.push_back({line, textOf(one, "condition")});
    }
  }
  std::error_code ec;
  const bool exists = !path.empty() && std::filesystem::is_regular_file(path, ec);
  body["breakpoints"] = json::array();
  for (const Breakpoint& breakpoint : wanted) {
    json row = {{"verified", exists}, {"line", breakpoint.line}};
    if (!exists) row["message"] = "no such file";
    body["breakpoints"].push_back(std::move(row));
  }
  if (wanted.empty()) {
    breakpoints_.erase(path);
  } else {
    breakpoints_[path] = std::move(wanted);
  }
  breakpointLines_.clear();
  for (const auto& [file, list] : breakpoints_) {
    for (const Breakpoint& breakpoint : list) breakpointLines_.insert(breakpoint.line);
  }
  changedWants();
}

void Debugger::onEvent(lua_State* L, lua_Debug* ar) {
  if (evaluating_ || stopped_ || !client_) return;
  if (ar->event == LUA_HOOKRET) {
    // Leaving the frame a step started in: the next line anywhere ends it.
    if ((step_ == Step::Over || step_ == Step::Out) && L == stepThread_ && debugDepth(L) <= stepDepth_) {
      step_ = Step::In;
      changedWants();
    }
    return;
  }
  if (ar->event != LUA_HOOKLINE) return;
  bool stepDone = step_ == Step::In || step_ == Step::Pause;
  if ((step_ == Step::Over || step_ == Step::Out) && L == stepThread_) {
    const int depth = debugDepth(L);
    stepDone = step_ == Step::Over ? depth <= stepDepth_ : depth < stepDepth_;
  }
  if (stepDone) {
    stop(L, 0, step_ == Step::Pause ? "pause" : "step", "");
  } else if (breakpointHere(L, ar)) {
    stop(L, 0, "breakpoint", "");
  }
}

void Debugger::onError(lua_State* L) {
  if (!client_ || !stopOnErrors_ || stopped_ || evaluating_) return;
  const char* message = lua_tostring(L, -1);
  // Level 0 is the message handler itself.
  stop(L, 1, "exception", message ? message : "");
}

bool Debugger::breakpointHere(lua_State* L, lua_Debug* ar) {
  if (!breakpointLines_.contains(ar->currentline)) return false;
  if (!lua_getinfo(L, "S", ar)) return false;
  const auto found = breakpoints_.find(sources_.pathOf(ar->source));
  if (found == breakpoints_.end()) return false;
  for (const Breakpoint& breakpoint : found->second) {
    if (breakpoint.line != ar->currentline) continue;
    return breakpoint.condition.empty() || conditionHolds(L, breakpoint.condition);
  }
  return false;
}

bool Debugger::conditionHolds(lua_State* L, const std::string& condition) {
  TimeBudget& budget = host_.runtime().budget;
  const TimeBudget::Held held = budget.hold();
  evaluating_ = true;
  std::string error;
  const bool ok = debugEvaluate(L, 0, condition, budget, error);
  evaluating_ = false;
  budget.release(held);
  if (!ok) {
    // A broken condition stops, so the mistake is seen where it is.
    event("output", {{"category", "console"},
                     {"output", fmt::format("breakpoint condition '{}' failed: {}\n", condition, error)}});
    return true;
  }
  const bool holds = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return holds;
}

void Debugger::stop(lua_State* L, int baseLevel, const std::string& reason, const std::string& text) {
  detail::Runtime& rt = host_.runtime();
  // Time stopped is the person's, not the entry's.
  const TimeBudget::Held held = rt.budget.hold();
  // The debugger's own values are no module's memory; evaluations get the
  // cap back while they run.
  memoryLimit_ = rt.memory.limit();
  rt.memory.setLimit(std::numeric_limits<std::size_t>::max());
  stopped_ = L;
  baseLevel_ = baseLevel;
  resumed_ = false;
  step_ = Step::None;
  lua_newtable(L);
  keptValues_ = luaL_ref(L, LUA_REGISTRYINDEX);
  keptCount_ = 0;
  json body = {{"reason", reason}, {"threadId", kThreadId}, {"allThreadsStopped", true}};
  if (!text.empty()) {
    body["text"] = text;
    body["description"] = text;
  }
  event("stopped", std::move(body));
  while (!resumed_ && client_) pump(kStoppedWait);
  references_.clear();
  luaL_unref(L, LUA_REGISTRYINDEX, keptValues_);
  keptValues_ = LUA_NOREF;
  rt.memory.setLimit(memoryLimit_);
  rt.budget.release(held);
  stopped_ = nullptr;
  changedWants();
}

void Debugger::resume(Step step) {
  // An error goes on to the trap whatever the step; the next line ends it.
  if (baseLevel_ > 0 && step != Step::None) step = Step::In;
  step_ = step;
  stepThread_ = stopped_;
  stepDepth_ = debugDepth(stopped_);
  resumed_ = true;
}

int Debugger::keep(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, keptValues_);
  lua_pushvalue(L, -2);
  lua_rawseti(L, -2, ++keptCount_);
  lua_pop(L, 1);
  references_.push_back({Reference::Kind::Value, keptCount_});
  return static_cast<int>(references_.size());
}

json Debugger::stackTrace(const json& arguments) {
  const int start = std::max(numberOf(arguments, "startFrame", 0), 0);
  const int wanted = numberOf(arguments, "levels", 0);
  const int count = wanted > 0 ? std::min(wanted, kMaxFrames) : kMaxFrames;
  json frames = json::array();
  lua_Debug ar;
  for (int level = baseLevel_ + start; level < baseLevel_ + start + count; ++level) {
    if (!lua_getstack(stopped_, level, &ar) || !lua_getinfo(stopped_, "Sln", &ar)) break;
    std::string name = ar.name ? ar.name : (ar.what && std::string(ar.what) == "main" ? "(main chunk)" : "?");
    json frame = {{"id", level + 1}, {"name", name}, {"line", std::max(ar.currentline, 0)}, {"column", 1}};
    const std::string& path = sources_.pathOf(ar.source);
    if (!path.empty()) {
      frame["source"] = {{"name", DebugSources::shortName(ar.source)}, {"path", path}};
    } else if (ar.what && std::string(ar.what) == "C") {
      frame["presentationHint"] = "subtle";
    }
    frames.push_back(std::move(frame));
  }
  return {{"stackFrames", std::move(frames)}, {"totalFrames", debugDepth(stopped_) - baseLevel_}};
}

json Debugger::variables(int reference) {
  json rows = json::array();
  if (reference < 1 || reference > static_cast<int>(references_.size())) return {{"variables", rows}};
  const Reference ref = references_[static_cast<std::size_t>(reference - 1)];
  std::vector<DebugVariable> found;
  if (ref.kind == Reference::Kind::Locals) {
    found = debugLocals(stopped_, ref.number, *this);
  } else if (ref.kind == Reference::Kind::Upvalues) {
    found = debugUpvalues(stopped_, ref.number, *this);
  } else if (lua_checkstack(stopped_, 4)) {
    lua_rawgeti(stopped_, LUA_REGISTRYINDEX, keptValues_);
    lua_rawgeti(stopped_, -1, ref.number);
    found = debugEntries(stopped_, -1, *this);
    lua_pop(stopped_, 2);
  }
  for (const DebugVariable& row : found) {
    rows.push_back({{"name", row.name},
                    {"value", row.value},
                    {"type", row.type},
                    {"variablesReference", row.reference}});
  }
  return {{"variables", std::move(rows)}};
}

}  // namespace felt::script
