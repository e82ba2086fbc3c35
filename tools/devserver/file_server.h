#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace felt::devserver {

// The update server and back end of development runs: serves the files of
// one folder over HTTP on 127.0.0.1 (module packages, version files, the
// config file) and answers the channel's back end (see BackEnd). Paths that
// would leave the folder are refused.
class FileServer {
 public:
  FileServer();
  ~FileServer();
  FileServer(const FileServer&) = delete;
  FileServer& operator=(const FileServer&) = delete;

  // Serves `root`; port 0 picks a free one. False, with a reason, when it
  // cannot listen.
  bool start(const std::string& root, std::uint16_t port, std::string* error = nullptr);
  void stop();
  std::uint16_t port() const { return port_; }

  // One line per request (method, path, status) and back-end event; set
  // before start.
  std::function<void(const std::string& line)> onEvent;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
};

}  // namespace felt::devserver
