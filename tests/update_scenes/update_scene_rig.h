#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "pack/module_packer.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"
#include "ui/ui_rig.h"
#include "update/update_scene.h"
#include "update/update_services.h"

namespace felt::test {

// The update side of a server on loopback: serves a folder, and can hold a
// package after its first half, or an answer before it starts, until told to
// go on, so several modules can be seen in mid-flight at once.
struct GatedUpdateServer {
  std::string root;
  std::set<std::string> holdAtHalf;  // paths
  std::set<std::string> holdWhole;   // paths
  std::atomic<bool> released{false};
  std::atomic<int> cutPackageAfter{-1};  // bytes, once; -1 serves whole
  std::atomic<bool> sawRange{false};
  LoopbackHttpServer http;

  explicit GatedUpdateServer(std::string folder, std::set<std::string> half = {},
                             std::set<std::string> whole = {})
      : root(std::move(folder)), holdAtHalf(std::move(half)), holdWhole(std::move(whole)) {
    http.server.Get(R"(/(.+))",
                    [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    http.start();
  }
  ~GatedUpdateServer() {
    released = true;
    http.stop();
  }

  std::string base() const { return http.url(""); }

 private:
  void waitForRelease() const {
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void serve(const httplib::Request& req, httplib::Response& res) {
    const std::string rel = req.matches[1].str();
    std::ifstream in(root + "/" + rel, std::ios::binary);
    if (!in) {
      res.status = 404;
      return;
    }
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (holdWhole.count(rel)) waitForRelease();
    // httplib answers a range request from set_content by itself.
    if (req.has_header("Range")) sawRange = true;
    const bool isPackage = rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".zip") == 0;
    const int cut = isPackage ? cutPackageAfter.exchange(-1) : -1;
    const std::size_t size = content.size();
    if (cut >= 0 && static_cast<std::size_t>(cut) < size) {
      res.set_content_provider(size, "application/octet-stream",
                               [content, cut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset >= static_cast<std::size_t>(cut)) return false;
                                 sink.write(content.data() + offset, static_cast<std::size_t>(cut) - offset);
                                 return true;
                               });
      return;
    }
    if (!holdAtHalf.count(rel)) {
      res.set_content(content, "application/octet-stream");
      return;
    }
    const std::size_t half = (size + 1) / 2;
    res.set_content_provider(size, "application/octet-stream",
                             [this, content, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset < half) return sink.write(content.data() + offset, half - offset);
                               waitForRelease();
                               return sink.write(content.data() + offset, content.size() - offset);
                             });
  }
};

// A client run with its update services: a real director on a manual clock,
// the shipped layouts, a real HTTP client and modules published with a fresh
// release key under the channel folder 10049.
struct UpdateRig {
  TempDir served;
  TempDir sources;
  SigningKeyPair keys = makeSigningKeyPair();
  std::unique_ptr<GatedUpdateServer> server;
  UiRig rig;
  std::ostringstream console;
  DesktopHost host;
  Log log{rig.gt, rig.files, host, rig.clock, console};
  HttpClient http{log};
  std::vector<std::string> opened;
  std::vector<std::string> shownModules;
  int channel = 10049;

  // The package root holds res/; search paths as the application object
  // sets them, so module paths appended later stand behind them.
  UpdateRig() {
    const std::string root =
        std::filesystem::path(shippedResources()).parent_path().parent_path().string() + "/";
    rig.files.setSearchPaths({rig.writable.dir(), root, root + "res/"});
  }

  PackResult publish(const std::string& module, const std::string& version, std::size_t bytes = 2000,
                     const std::string& secretKey = "") {
    const std::string dir = module + "/" + version;
    // Incompressible content, so a package's size follows `bytes`.
    std::string content(bytes, '\0');
    std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(version.size());
    for (char& c : content) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      c = static_cast<char>(x);
    }
    sources.write(dir + "/main.lua", content);
    sources.write(dir + "/version.txt", version);
    PackResult r =
        packModule(module, version, sources.file(dir), secretKey.empty() ? keys.secretKeyHex : secretKey,
                   served.file("10049/" + module));
    EXPECT_TRUE(r.ok) << r.error;
    return r;
  }
  void serveConfig(const std::string& text) { served.write("10049/config", text); }
  void startServer(std::set<std::string> half = {}, std::set<std::string> whole = {}) {
    server = std::make_unique<GatedUpdateServer>(served.path().string(), std::move(half), std::move(whole));
  }

  std::shared_ptr<UpdateServices> makeServices() {
    ModuleFactory modules;
    modules.showScene = [this](const std::string& module, const Value&) {
      shownModules.push_back(module);
      return true;
    };
    UpdateHooks hooks;
    hooks.openURL = [this](const std::string& url) { opened.push_back(url); };
    const std::string base = server->base();
    auto services = std::make_shared<UpdateServices>(rig.ui, http, rig.files, log,
                                                     Constant(base + "oss", base, [this] { return channel; }),
                                                     Branding(
                                                         Value(), [] { return std::string(); }, log),
                                                     keys.publicKeyHex, std::move(modules), std::move(hooks));
    servicesMade.push_back(services);
    return services;
  }
  // Whose installs each frame completes.
  std::vector<std::weak_ptr<UpdateServices>> servicesMade;
  bool installsIdle() {
    for (auto& made : servicesMade) {
      if (auto services = made.lock(); services && services->jobs.pending() != 0) return false;
    }
    return true;
  }

  // One frame of the loop: the director, then HTTP and install completions.
  void frame() {
    rig.director.step(1.0f / 60);
    http.pump();
    for (auto& made : servicesMade) {
      if (auto services = made.lock()) services->jobs.pump();
    }
  }
  // Frames until `done` holds; the server works on its own thread, so this
  // waits (at most 20 s) on the network, not on the frame clock.
  template <class Done>
  bool runUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Frames until HTTP and the installs are idle, so nothing more is on its way.
  void settle() {
    runUntil([this] { return http.pending() == 0 && installsIdle(); });
    frame();
  }

  std::string installed(const std::string& module, const std::string& file) {
    std::ifstream in(rig.writable.file(module + "/" + module + "/" + file), std::ios::binary);
    if (!in) return "";
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

// Every text the progress label showed, as frames went by.
struct LabelWatch {
  UpdateScene& scene;
  std::vector<std::string> seen = {};
  void look() {
    if (!scene.label()) return;
    const std::string& text = scene.label()->getString();
    if (seen.empty() || seen.back() != text) seen.push_back(text);
  }
};

inline bool hasFailPanel(const Node& scene) {
  return scene.getChildByName("UpdateFail") != nullptr;
}

}  // namespace felt::test
