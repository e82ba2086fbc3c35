#pragma once

#include <string>

#include "app/shell.h"

namespace felt {

// `felt --script FILE.lua`: prepares the run as the app does (search paths,
// relays), runs the file, then the loop for `seconds`. Returns the exit
// code: 0 when no error reached the error trap, 1 otherwise.
int runScriptFile(Shell& shell, const std::string& file, double seconds);

}  // namespace felt
