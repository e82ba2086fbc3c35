#pragma once

struct lua_State;

namespace felt::script {

// Walls io, os, loadfile and dofile in: every file a module opens, writes,
// renames or removes through them is one FileUtils::confinedPath allows
// (reads also in the resources and along the search paths); anything else
// fails with the name and the reason. os.tmpname and io.tmpfile, which make
// files outside the app's folders, raise an error that says so, and
// package.searchpath, which probes any file, is gone.
void confineFileLibraries(lua_State* L);

}  // namespace felt::script
