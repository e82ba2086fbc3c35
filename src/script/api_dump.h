#pragma once

#include <string>

namespace felt::script {

class ScriptHost;

// Every published name with its kind, signature and description, as JSON:
// {"names": [{"path": "felt.Node", "name": "setPosition", "kind": "method", ...}]},
// sorted by path and name. tools/luadoc/ turns it into docs/lua-api.md and
// types/felt.d.lua.
std::string apiJson(ScriptHost& host);

}  // namespace felt::script
