#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "app/console_input.h"

namespace felt {

class Shell;

// felt --console: each line typed runs as Lua in the running shell between
// frames and its results are printed ("= value"), or its error ("error:
// ..."), which goes to the console only, not to the error trap. `:inspect`
// prints the running scene tree, `:inspect json` the same as JSON;
// `:memory-warning` and `:lose-context` deliver a phone's memory warning and
// a lost (then restored) GL context.
class DevConsole {
 public:
  // Lines run in one frame; the rest wait for the next.
  static constexpr std::size_t kLinesPerFrame = 32;

  static std::unique_ptr<DevConsole> onStandardInput(Shell& shell, std::ostream& out);
  static std::unique_ptr<DevConsole> onLoopback(Shell& shell, std::ostream& out, int port,
                                                std::string& error);

  int port() const { return input_->port(); }
  // Runs what arrived (the loop calls it once a frame).
  void pump();

 private:
  DevConsole(Shell& shell, std::ostream& out, std::unique_ptr<ConsoleInput> input);
  std::string answer(const std::string& line);

  Shell& shell_;
  std::ostream& out_;
  std::unique_ptr<ConsoleInput> input_;
  std::vector<std::string> waiting_;
};

}  // namespace felt
