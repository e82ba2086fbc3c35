#pragma once

struct lua_State;

namespace felt::script {

// The standard libraries without C module loading, io.popen, os.execute and
// os.exit; load, loadfile and dofile accept text chunks only; of debug only
// traceback and getinfo; shared metatables read-only; warn starts off.
void openSandboxedLibraries(lua_State* L);

}  // namespace felt::script
