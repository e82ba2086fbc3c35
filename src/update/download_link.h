#pragma once

#include <string>
#include <vector>

namespace felt {

// Whether the failure panel may open `url` in the system browser. The link
// comes from the update configuration, which nothing signs, so only an
// http: or https: address without credentials or blanks is opened, and when
// `allowedHosts` is not empty only one whose host is listed (case ignored).
// `why` tells a refusal.
bool isOpenableDownloadLink(const std::string& url, const std::vector<std::string>& allowedHosts,
                            std::string* why = nullptr);

}  // namespace felt
