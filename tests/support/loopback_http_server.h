#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace felt::test {

// A real HTTP server on a free loopback port, serving on its own thread.
// Register routes on `server` before start().
class LoopbackHttpServer {
 public:
  ~LoopbackHttpServer() { stop(); }

  void start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    if (!thread_.joinable()) return;
    server.stop();
    thread_.join();
  }
  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  httplib::Server server;

 private:
  int port_ = 0;
  std::thread thread_;
};

}  // namespace felt::test
