#pragma once

#include <string>
#include <string_view>

namespace felt::script {

class ScriptHost;

// One line of the development console run as Lua: as an expression first
// ("1 + 1" prints "= 2"), else as a statement. Its results, or its error
// with a traceback, come back as text ending in a line break; an error stays
// on the console and never reaches the error trap.
std::string consoleEval(ScriptHost& host, std::string_view line);

// The running scene's tree, one node a line (class, name, tag, position,
// size, visible, z, Lua class) indented by depth, or the same as JSON.
std::string inspectScene(ScriptHost& host, bool json);

}  // namespace felt::script
