/*
 * Wraps an httplib server that runs on its own thread: start mounts a folder at /, adds the
 * BackEnd routes, binds to the loopback address and then listens, and stop ends and joins that
 * thread. A start that fails leaves no thread, so a later stop returns at once.
 */
#include "devserver/file_server.h"

#include <httplib.h>

#include <filesystem>
#include <thread>

#include "devserver/back_end.h"

namespace felt::devserver {

struct FileServer::Impl {
  httplib::Server server;
  std::unique_ptr<BackEnd> backEnd;
  std::thread thread;
};

FileServer::FileServer() : impl_(std::make_unique<Impl>()) {}

FileServer::~FileServer() {
  stop();
}

bool FileServer::start(const std::string& root, std::uint16_t port, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    if (error) *error = "no folder " + root;
    return false;
  }
  // httplib's mount point refuses paths that climb out of the folder.
  if (!impl_->server.set_mount_point("/", root)) {
    if (error) *error = "cannot serve " + root;
    return false;
  }
  impl_->server.set_file_extension_and_mimetype_mapping("version", "application/json");
  impl_->backEnd = std::make_unique<BackEnd>(root, onEvent);
  impl_->backEnd->addRoutes(impl_->server);
  if (onEvent) {
    // The logger keeps its own copy of onEvent, so replacing the callback after start changes
    // nothing here. A line reads like: http GET /a.zip 200.
    impl_->server.set_logger([note = onEvent](const httplib::Request& req, const httplib::Response& res) {
      note("http " + req.method + " " + req.path + " " + std::to_string(res.status));
    });
  }
  int bound = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                        : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port);
    return false;
  }
  port_ = static_cast<std::uint16_t>(bound);
  // Binding came first, so a busy port is reported to the caller and port_ is known before the
  // thread starts.
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void FileServer::stop() {
  if (!impl_->thread.joinable()) return;
  impl_->server.stop();
  impl_->thread.join();
}

}  // namespace felt::devserver
