#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace felt {

// Lines typed into the development console: standard input, or one client
// at a time on a loopback TCP port. Read between frames, never waiting.
class ConsoleInput {
 public:
  // Bytes read in one frame, and the longest line kept.
  static constexpr std::size_t kReadPerFrame = 64 * 1024;
  static constexpr std::size_t kMaxLine = 64 * 1024;

  static std::unique_ptr<ConsoleInput> standardInput();
  // Port 0 takes a free port; nullptr with a reason when none can be had.
  static std::unique_ptr<ConsoleInput> loopback(int port, std::string& error);
  ~ConsoleInput();
  ConsoleInput(const ConsoleInput&) = delete;
  ConsoleInput& operator=(const ConsoleInput&) = delete;

  // The listening port (0 for standard input).
  int port() const { return port_; }
  // The whole lines that arrived since the last call; a line over kMaxLine
  // is dropped and reported as the text "\x01too long".
  std::vector<std::string> lines();
  // True when the input is a connection (answers go back over it).
  bool connected() const { return client_ >= 0; }
  // Sends an answer to the connected client; dropped when it would block.
  void reply(std::string_view text);

  static constexpr const char* kTooLong = "\x01too long";

 private:
  ConsoleInput(int readFd, int listenFd, int port);
  void acceptClient();
  void closeClient();

  int readFd_;  // standard input, or -1 with a listener
  int listenFd_;
  int client_ = -1;
  int port_;
  std::string partial_;
  bool overlong_ = false;
};

}  // namespace felt
