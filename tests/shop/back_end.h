/*
 * Provides both ends of an HTTP exchange in one process: a loopback server with answers set by the
 * test, and a client whose address book points at it. A test sets a body, starts a request through
 * the client, calls settle() and then reads what the server recorded. Handlers run on the server's
 * threads, so bodies, records and the hold flag share one mutex. The BackEnd must exist before the
 * Client, which takes its url when it is built.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/value.h"
#include "core/global_state.h"
#include "core/log.h"
#include "core/saved_login.h"
#include "net/cc_package_define.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/http_client.h"
#include "platform/user_default.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"
#include "web/http_json.h"

namespace felt::test {

inline constexpr const char* kServicePath = "/adminBackend/v1/customer/list";
inline constexpr const char* kShopPath = "/adminBackend/v1/game/configTop";
inline constexpr const char* kBankPath = "/adminBackend/v2/channel/config";
inline constexpr const char* kGeolocatePath = "/geolocation/v1/geolocate";

// A real back end on loopback: each path answers with the body set for it
// (404 when none) and keeps what it received. A path can be held, so its
// answer waits until released.
class BackEnd {
 public:
  struct Received {
    std::string path;
    std::string query;
    std::string contentType;
    std::string body;
  };

  BackEnd() {
    // Routes are registered before the server starts. A request to another path, or with a method
    // not registered for it, never reaches serve() and so is not recorded.
    for (const char* path : {kServicePath, kShopPath, kGeolocatePath}) {
      server.server.Get(path,
                        [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    }
    for (const char* path : {kBankPath, kGeolocatePath}) {
      server.server.Post(path,
                         [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    }
    server.start();
  }
  ~BackEnd() {
    // Handlers waiting on a hold must be let go first, or the server could wait for them without
    // end while stopping.
    release();
    server.stop();
  }

  // Replaces the earlier body for the path. A request that is being held gets the new one too,
  // because serve() looks the body up after its wait.
  void answer(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    bodies_[path] = std::move(body);
  }
  // One flag covers all the paths, so requests to any of them wait until release().
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    // Notifies after the lock is gone, so that woken handlers do not run straight into a mutex
    // that is still taken.
    wake_.notify_all();
  }
  // Returns copies in order of arrival, which stay valid while server threads go on adding
  // records.
  std::vector<Received> received(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<Received> out;
    for (const Received& r : received_) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }
  std::string url(const std::string& path = "") const { return server.url(path); }

  LoopbackHttpServer server;

 private:
  void serve(const httplib::Request& req, httplib::Response& res) {
    // The wait below needs a lock it can let go of. While a request is held, the mutex is free for
    // received(), answer() and release().
    std::unique_lock lock(mutex_);
    std::string query;
    for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
    // Recorded before the wait and before the 404, so held and unanswered requests are counted as
    // well.
    received_.push_back({req.path, query, req.get_header_value("Content-Type"), req.body});
    wake_.wait(lock, [this] { return !held_; });
    auto it = bodies_.find(req.path);
    if (it == bodies_.end()) {
      res.status = 404;
      return;
    }
    res.set_content(it->second, "application/json");
  }

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, std::string> bodies_;
  std::vector<Received> received_;
  bool held_ = false;
};

// The client side: a debug log to a kept console, the HTTP client pumped
// like the frame loop does, and the address book pointing at the back end.
struct Client {
  explicit Client(const BackEnd& backEnd, TargetPlatform platform = TargetPlatform::Linux)
      : gt({1334, 750}, platform) {
    gt.debugMode = true;
    gt.channelId = 10049;
    Value book = Value::table();
    Value row = Value::table();
    row.set("url", backEnd.url());
    // The key is "c" followed by the channel id set above; the two have to be changed together.
    book.set("c10049", row);
    urls.setIpConfigList(book);
  }

  // Pumps frames until no request is pending; the short sleeps only wait
  // for the loopback transfer.
  void settle() {
    // Gives up after 5000 rounds of at least 1 ms, so five seconds or more. It does so silently,
    // leaving the caller's own checks to fail.
    for (int i = 0; i < 5000 && client.pending() > 0; ++i) {
      client.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool logged(const std::string& part) const { return console.str().find(part) != std::string::npos; }

  // The order of these members matters: log refers to the five before it apart from dir, and
  // store, saved, urls, client and http are built from members declared above them.
  TempDir dir;
  ManualClock clock;
  FileUtils files{dir.dir(), dir.dir()};
  DesktopHost host;
  GlobalState gt;
  std::ostringstream console;
  Log log{gt, files, host, clock, console};
  UserDefault store{files, log};
  SavedLogin saved{store, log};
  // The channel id is read through the lambda at the time of use, so a test may change
  // gt.channelId later. The picker returns its lower bound, which keeps choices predictable.
  CCPackageDefine urls{gt, log, PackageHosts{}, [this] { return gt.channelId; },
                       [](std::int64_t lo, std::int64_t) { return lo; }};
  HttpClient client{log};
  BackgroundJobs jobs;
  HttpJson http{client, jobs, log};
};

}  // namespace felt::test
