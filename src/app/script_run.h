#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app_window.h"
#include "app/shell.h"

namespace felt {

// `felt --script FILE.lua [ARGS]`: prepares the run as the app does (search
// paths, relays), runs the file with `args` as its `arg` table, then the loop
// for `seconds` (with a window and no seconds, until the window is closed),
// drawing into `window` when there is one. Returns the exit code: 0 when no
// error reached the error trap, 1 otherwise. `eachFrame` runs after each
// frame's services (the debugger's poll).
int runScriptFile(Shell& shell, const std::string& file, const std::vector<std::string>& args, double seconds,
                  AppWindow* window = nullptr, const std::function<void()>& eachFrame = {});

}  // namespace felt
