#pragma once

#include <sstream>
#include <string>

#include "app/shell.h"
#include "script/lua_bind.h"
#include "support/temp_dir.h"

namespace felt::test {

// A Shell on a manual clock with its console captured, for script tests.
class ScriptShell {
 public:
  explicit ScriptShell(bool debugMode = false) : shell_(config(debugMode)) {}

  Shell& shell() { return shell_; }
  script::ScriptHost& host() { return shell_.script; }
  lua_State* L() { return shell_.script.state(); }
  std::string console() const { return console_.str(); }
  const TempDir& dir() const { return dir_; }

  // Runs a chunk named "@test.lua"; true when it raised nothing.
  bool run(const std::string& source) { return shell_.script.runChunk(source, "@test.lua"); }
  // The value of a Lua expression.
  Value eval(const std::string& expression) {
    run("__result = " + expression);
    lua_getglobal(L(), "__result");
    return shell_.script.popResult();
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      shell_.director.step(1.0f / 60);
      shell_.pumpServices();
    }
  }

 private:
  ShellConfig config(bool debugMode) {
    ShellConfig c;
    c.resourceRoot = dir_.dir();
    c.writablePath = dir_.dir();
    c.manualClock = true;
    c.console = &console_;
    Value settings = Value::table();
    settings.set("debugMode", debugMode);
    // Sanitizer builds on a loaded machine run far slower than a phone; the
    // budget's own tests set theirs.
    settings.set("scriptTimeBudgetMs", 5000);
    c.settings = settings;
    return c;
  }

  TempDir dir_;
  std::ostringstream console_;
  Shell shell_;
};

}  // namespace felt::test
