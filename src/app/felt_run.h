#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace felt {

// The whole felt program: parses the command line, builds the shell, runs
// the application under the error trap for the asked length and returns the
// process exit code (0 on a normal end, 2 on a bad command line).
int runFelt(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace felt
