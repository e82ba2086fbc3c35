/*
 * Runs console lines against the shell and hands back their answers. pump() queues new lines
 * behind those left from earlier frames and passes a limited number to answer(), which handles the
 * colon commands itself and gives other text to the Lua evaluator.
 */
#include "app/dev_console.h"

#include <ostream>

#include "app/shell.h"
#include "script/console.h"

namespace felt {

std::unique_ptr<DevConsole> DevConsole::onStandardInput(Shell& shell, std::ostream& out) {
  return std::unique_ptr<DevConsole>(new DevConsole(shell, out, ConsoleInput::standardInput()));
}

std::unique_ptr<DevConsole> DevConsole::onLoopback(Shell& shell, std::ostream& out, int port,
                                                   std::string& error) {
  std::unique_ptr<ConsoleInput> input = ConsoleInput::loopback(port, error);
  if (!input) return nullptr;
  return std::unique_ptr<DevConsole>(new DevConsole(shell, out, std::move(input)));
}

DevConsole::DevConsole(Shell& shell, std::ostream& out, std::unique_ptr<ConsoleInput> input)
    : shell_(shell), out_(out), input_(std::move(input)) {}

std::string DevConsole::answer(const std::string& line) {
  // The marker stands in for the dropped text, so it is caught before it could be run as Lua.
  if (line == ConsoleInput::kTooLong)
    return "error: a line over " + std::to_string(ConsoleInput::kMaxLine) + " bytes was dropped\n";
  if (line == ":inspect") return script::inspectScene(shell_.script, false);
  if (line == ":inspect json") return script::inspectScene(shell_.script, true) + "\n";
  // As a phone would: memory runs short; the GL context is taken in the
  // background and a new one is there on return.
  if (line == ":memory-warning") {
    shell_.notifications.notify(HostNotifications::Kind::MemoryWarning);
    return "memory warning sent\n";
  }
  if (line == ":lose-context") {
    // Lost goes first: the listener for the restore returns early unless the device already counts
    // as lost.
    shell_.notifications.notify(HostNotifications::Kind::ContextLost);
    shell_.notifications.notify(HostNotifications::Kind::ContextRestored);
    return "GL context lost and restored\n";
  }
  if (line == ":help")
    return "Lua lines run in the running shell; :inspect and :inspect json print the scene tree; "
           ":memory-warning and :lose-context do what a phone's memory warning and lost GL context do\n";
  return script::consoleEval(shell_.script, line);
}

void DevConsole::pump() {
  for (std::string& line : input_->lines()) waiting_.push_back(std::move(line));
  std::size_t done = 0;
  // With 40 lines waiting, 32 are taken now and 8 next time; an empty line uses up a place too.
  for (; done < waiting_.size() && done < kLinesPerFrame; ++done) {
    if (waiting_[done].empty()) continue;
    const std::string text = answer(waiting_[done]);
    // Asked anew for each line: lines queued by a client that has since gone still run, and with
    // no client connected their answers go to out_.
    if (input_->connected()) {
      input_->reply(text);
    } else {
      out_ << text << std::flush;
    }
  }
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(done));
}

}  // namespace felt
