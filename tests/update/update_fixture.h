/*
 * Gives the update tests a loopback server and a loop that drives one update check to its end. The
 * server maps request paths onto files under a root folder, and its knobs make it hold, drip or
 * cut a response. runCheck installs a reporter, starts the check and pumps the client and the jobs
 * until a report other than progress arrives. Tests set the knobs before a check and read the
 * collected reports after it.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "pack/module_packer.h"
#include "platform/http_client.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"
#include "update/hot_update.h"

namespace felt::test {

struct Lines : LineSink {
  std::vector<std::string> lines;
  void line(std::string_view text) override { lines.emplace_back(text); }
};

// An update server on loopback serving the files of one folder, with knobs
// for the failures the client must survive.
struct UpdateServer {
  LoopbackHttpServer http;
  std::string root;
  // The knobs are atomic because tests set them while request handlers run on the server's
  // threads.
  std::atomic<int> cutPackageAfter{-1};  // bytes, once; -1 serves whole
  std::atomic<bool> sawRange{false};
  // Answers the version file's headers and then nothing.
  std::atomic<bool> holdVersionFile{false};
  // Serves the package `dripBytes` at a time, `dripGap` apart (0: at once).
  std::atomic<std::size_t> dripBytes{0};
  std::atomic<int> dripGapMs{0};
  std::atomic<bool> closing{false};

  // Runs before any member is destroyed, so a held or dripping response sees the flag and ends
  // while http still exists.
  ~UpdateServer() { closing = true; }

  explicit UpdateServer(std::string folder) : root(std::move(folder)) {
    http.server.Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string path = root + "/" + req.matches[1].str();
      // The file is read anew for each request, so a test can publish another version between
      // checks without restarting the server.
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        res.status = 404;
        return;
      }
      std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (req.has_header("Range")) sawRange = true;
      // The length test keeps size() - 4 from wrapping around on short paths.
      const bool isPackage = path.size() > 4 && path.compare(path.size() - 4, 4, ".zip") == 0;
      if (!isPackage && holdVersionFile) {
        res.set_content_provider(content.size(), "application/json",
                                 [this](size_t, size_t, httplib::DataSink&) {
                                   while (!closing)
                                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                   return false;
                                 });
        return;
      }
      if (isPackage && dripBytes > 0) {
        res.set_content_provider(content.size(), "application/octet-stream",
                                 [this, content](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (closing) return false;
                                   std::this_thread::sleep_for(std::chrono::milliseconds(dripGapMs.load()));
                                   // The last piece is capped at what remains: 20000 bytes at 2048
                                   // a time give nine full pieces and one of 1568.
                                   sink.write(content.data() + offset,
                                              std::min<size_t>(dripBytes, content.size() - offset));
                                   return true;
                                 });
        return;
      }
      // The exchange resets the knob, so one package request uses it up and the next is served
      // whole. Version file requests leave it alone.
      const int cut = isPackage ? cutPackageAfter.exchange(-1) : -1;
      if (cut >= 0 && static_cast<size_t>(cut) < content.size()) {
        // Sends the headers of the whole body, then drops the connection.
        res.set_content_provider(content.size(), "application/octet-stream",
                                 [content, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                   // The first call sends everything up to the cut; the next
                                   // starts at the cut and returns false, which ends the response
                                   // short of its declared length.
                                   if (offset >= static_cast<size_t>(cut)) return false;
                                   sink.write(content.data() + offset, static_cast<size_t>(cut) - offset);
                                   return true;
                                 });
        return;
      }
      res.set_content(content, "application/octet-stream");
    });
    // The route is registered before the server starts taking requests.
    http.start();
  }
  std::string url(const std::string& path) const { return http.url("/" + path); }
};

// Pumps the client and the install jobs like the frame loop until the update
// reports an outcome.
inline std::vector<HotUpdate::Report> runCheck(HotUpdate& update, HttpClient& client, BackgroundJobs& jobs) {
  std::vector<HotUpdate::Report> reports;
  bool done = false;
  update.setReporter([&](const HotUpdate::Report& r) {
    reports.push_back(r);
    if (r.event != HotUpdate::Event::Progress) done = true;
  });
  // The reporter is already in place, so no report of this check is missed.
  update.checkUpdate();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    // Both pumps are needed: the client's moves the downloads along, and the jobs' delivers the
    // outcome of an install.
    client.pump();
    jobs.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // On a timeout the test fails but continues, with whatever reports came in.
  EXPECT_TRUE(done) << "no outcome reported";
  return reports;
}

}  // namespace felt::test
