#pragma once

#include <string>

#include "pack/update_site.h"

namespace felt::pack {

struct SiteInit {
  std::string site;           // the folder the update server will serve
  std::string channel = "0";  // the desktop's channel
  std::string url;            // where the update server serves `site` (no trailing '/')
  std::string publicKeyHex;   // the release key's public half
  std::string baseSettings;   // a settings file to start from ("" -> only the release keys)
  std::string settingsOut;    // the client settings file to write
};

// Makes an update site ready for its first publish: SITE/CHANNEL/config (the
// failure panel's download link, empty, and the modules' "apkVersion"), the
// site's signing key recorded, and a client settings file whose update
// server and key match it (OSS_URL, OSS_AWS_URL, updatePublicKey). An
// existing site with another key or config is left alone and refused.
SiteResult initSite(const SiteInit& init);

}  // namespace felt::pack
