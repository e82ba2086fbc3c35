/*
 * Assembles the shared services object from the build settings and the caller's parts. Settings
 * that are missing or of the wrong kind are logged, not fatal, so an object is returned in either
 * case. It keeps references to ui, http, files and log, which must therefore outlive it.
 */
#include "update/update_services.h"

#include "update/assets_manager_impl.h"
#include "update/module_manifest.h"

namespace felt {

std::shared_ptr<UpdateServices> makeUpdateServices(UiContext& ui, HttpClient& http, FileUtils& files,
                                                   Log& log, std::function<int()> channelId,
                                                   std::function<std::string()> appName,
                                                   ModuleFactory modules, UpdateHooks hooks) {
  const Value& settings = ui.gt.extra;
  const Value key = settings.get(UpdateServices::kPublicKeyKey);
  if (!key.isText() || key.asText().empty()) {
    log.line("update: no release key in the build settings");
  } else {
    // Release engineers compare this with `felt-pack fingerprint`.
    log.line("update: release key " + keyFingerprint(key.asText()).value_or("(not a valid key)"));
  }
  // channelId, appName, modules and hooks are moved away here and must not be used below.
  auto services = std::make_shared<UpdateServices>(
      ui, http, files, log, Constant::fromSettings(settings, std::move(channelId)),
      Branding(settings.get(Branding::kSettingsKey), std::move(appName), log), key.asText(),
      std::move(modules), std::move(hooks));
  const Value hosts = settings.get("downloadLinkHosts");
  if (const Table* list = hosts.asTable()) {
    for (const auto& [index, host] : *list) {
      // Entries that are not text, or are empty, are dropped without a log line.
      if (host.isText() && !host.asText().empty()) services->downloadLinkHosts.push_back(host.asText());
    }
  } else if (!hosts.isNil()) {
    // A setting that is absent altogether is normal and stays silent; only a value of the wrong
    // kind is reported.
    log.line("update: downloadLinkHosts is not a list of host names; any http or https host is opened");
  }
  return services;
}

}  // namespace felt
