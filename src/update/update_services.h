#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "platform/background_jobs.h"
#include "platform/file_utils.h"
#include "platform/http_client.h"
#include "session/session_services.h"
#include "ui/ui_context.h"
#include "update/branding.h"
#include "update/constant.h"

namespace felt {

class AssetsManagerImpl;

// Combined progress of one set of module updates. The update scenes of a run
// share one set (so a run shows at most one failure panel); each background
// updater has its own.
struct UpdateProgress {
  std::vector<double> currentPercent;
  int currentNumber = 0;
  int maxNumber = 2;
  int isFailStatus = 0;
};

// Calls into layers the app wires: analytics events and the system browser.
// An empty one is skipped.
struct UpdateHooks {
  std::function<void()> adEventUpdate;
  std::function<void()> adEventUpdateFailNetwork;
  std::function<void()> adEventUpdateFailDownload;
  std::function<void(const std::string& url)> openURL;
};

// Everything the start-up and update scenes work with. One per run, shared
// by the scenes that use it.
struct UpdateServices {
  // Build-setting key of the release key's public half (hex).
  static constexpr const char* kPublicKeyKey = "updatePublicKey";

  UpdateServices(UiContext& ui, HttpClient& http, FileUtils& files, Log& log, Constant constant,
                 Branding branding, std::string publicKeyHex, ModuleFactory modules, UpdateHooks hooks)
      : ui(ui),
        http(http),
        files(files),
        log(log),
        constant(std::move(constant)),
        branding(std::move(branding)),
        publicKeyHex(std::move(publicKeyHex)),
        modules(std::move(modules)),
        hooks(std::move(hooks)) {}
  UpdateServices(const UpdateServices&) = delete;
  UpdateServices& operator=(const UpdateServices&) = delete;

  UiContext& ui;
  HttpClient& http;
  FileUtils& files;
  Log& log;
  Constant constant;
  Branding branding;
  std::string publicKeyHex;
  // Development (felt --modules-dir): module folders are taken from here as
  // they are, unsigned, instead of being downloaded; "" in every other run.
  std::string modulesDir;
  ModuleFactory modules;
  UpdateHooks hooks;
  // Where module installs wait on the disk, off the loop thread; the loop
  // pumps it every frame. Declared before the drivers, which cancel into it.
  BackgroundJobs jobs;
  std::shared_ptr<UpdateProgress> sceneProgress = std::make_shared<UpdateProgress>();
  // Hosts the failure panel's download link may name (build setting
  // "downloadLinkHosts"); empty: any http or https host.
  std::vector<std::string> downloadLinkHosts;
  // A module's updater keeps reporting until it is done, whatever scene
  // started it, so the run keeps them.
  std::vector<std::shared_ptr<AssetsManagerImpl>> drivers;
};

// Builds the services from the build settings in gt's extra ("OSS_URL",
// "OSS_AWS_URL", "updatePublicKey", "editions", "downloadLinkHosts").
std::shared_ptr<UpdateServices> makeUpdateServices(UiContext& ui, HttpClient& http, FileUtils& files,
                                                   Log& log, std::function<int()> channelId,
                                                   std::function<std::string()> appName,
                                                   ModuleFactory modules, UpdateHooks hooks = {});

}  // namespace felt
