/*
 * Prepares the folder an update server will serve, and the client settings file that points at it.
 * initSite first checks the channel, url, key and base settings and compares any key already
 * recorded, and it creates nothing until those pass. It then writes the channel's config, the key
 * file and the settings, stopping at the first failure. Running it again with the same key gets
 * through and keeps a config that is already there.
 */
#include "pack/site_init.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/json.h"
#include "update/module_manifest.h"

namespace felt::pack {

namespace {

namespace fs = std::filesystem;

SiteResult failed(std::string why) {
  SiteResult r;
  r.error = std::move(why);
  return r;
}

// The flush pushes buffered text out before the result is taken, so a write that fails late, as on
// a full disk, still returns false.
bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

SiteResult initSite(const SiteInit& init) {
  if (init.channel.empty() || init.channel.find('/') != std::string::npos || init.channel == "." ||
      init.channel == "..")
    return failed("the channel must be a plain folder name");
  if (!init.url.starts_with("http://") && !init.url.starts_with("https://"))
    return failed("--url must be the http:// or https:// address the site is served at");
  const std::optional<std::string> fingerprint = keyFingerprint(init.publicKeyHex);
  if (!fingerprint) return failed("the public key is not a 32-byte key in hex");
  std::string url = init.url;
  while (url.ends_with('/')) url.pop_back();

  Value settings = Value::table();
  if (!init.baseSettings.empty()) {
    std::ifstream in(init.baseSettings);
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened and one that does not parse both end as nullopt and share one
    // message. An array or a bare number parses but is refused too, since the keys below are set
    // on an object.
    std::optional<Value> base = in ? parseJson(text.str()) : std::nullopt;
    if (!base || !base->isTable()) return failed(init.baseSettings + ": not a JSON object");
    settings = *base;
  }

  const fs::path channelDir = fs::path(init.site) / init.channel;
  const fs::path keyFile = fs::path(init.site) / UpdateSite::kSigningKeyFile;
  std::error_code ec;
  if (fs::exists(keyFile, ec)) {
    std::ifstream in(keyFile);
    std::string recorded;
    in >> recorded;
    // The keys are compared as text, so an empty key file counts as another key and is refused.
    if (recorded != init.publicKeyHex)
      return failed(keyFile.string() + " records another signing key; this site is not new");
  }
  fs::create_directories(channelDir, ec);
  if (ec) return failed("cannot create " + channelDir.string() + ": " + ec.message());
  SiteResult r;
  const fs::path config = channelDir / "config";
  if (!fs::exists(config, ec)) {
    if (!writeText(config.string(), "{\"defaultApk\": \"\", \"apkVersion\": \"1.1.2\"}\n"))
      return failed("cannot write " + config.string());
    r.lines.push_back("wrote " + config.string());
  }
  if (!writeText(keyFile.string(), init.publicKeyHex + "\n"))
    return failed("cannot write " + keyFile.string());
  r.lines.push_back("the site's signing key is " + *fingerprint);

  // These three replace whatever the base settings held under the same names; the other entries of
  // the base are carried over.
  settings.set("OSS_URL", url);
  settings.set("OSS_AWS_URL", url);
  settings.set("updatePublicKey", init.publicKeyHex);
  if (!writeText(init.settingsOut, toJson(settings) + "\n"))
    return failed("cannot write " + init.settingsOut);
  r.lines.push_back("wrote " + init.settingsOut + " (OSS_URL and OSS_AWS_URL " + url +
                    ", updatePublicKey of the site)");
  r.ok = true;
  return r;
}

}  // namespace felt::pack
