/*
 * Checks a link step by step and stops at the first reason to refuse it: forbidden characters,
 * scheme, credentials, missing host, then the host list. Scheme and host are cut out of the text
 * by hand, and a link without "://" is refused.
 */
#include "update/download_link.h"

#include <algorithm>
#include <cctype>

namespace felt {

namespace {

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

}  // namespace

bool isOpenableDownloadLink(const std::string& url, const std::vector<std::string>& allowedHosts,
                            std::string* why) {
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
    return refuse(why, "holds blanks or control characters");
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return refuse(why, "is not an http or https address");
  const std::string scheme = lowered(url.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") return refuse(why, "is not an http or https address");
  const std::size_t hostStart = schemeEnd + 3;
  // A backslash ends the host too, since browsers read it as a slash in http addresses.
  const std::size_t authorityEnd = url.find_first_of("/?#\\", hostStart);
  const std::string authority = url.substr(hostStart, authorityEnd - hostStart);
  if (authority.find('@') != std::string::npos) return refuse(why, "carries credentials");
  std::string host = authority;
  if (!host.empty() && host.front() == '[') {
    // A bracketed IPv6 host holds colons of its own, so it is cut after the bracket. Without a
    // closing bracket npos + 1 wraps to 0, which leaves the host empty and refused below.
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host.empty()) return refuse(why, "has no host");
  if (allowedHosts.empty()) return true;
  host = lowered(host);
  for (const std::string& allowed : allowedHosts) {
    if (lowered(allowed) == host) return true;
  }
  return refuse(why, "names a host that is not configured");
}

}  // namespace felt
