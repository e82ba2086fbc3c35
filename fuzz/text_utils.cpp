// Texts from servers and players through the text helpers: URLs turned into
// cache file names, name and e-mail checks, pattern search and display cuts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/value.h"
#include "fuzz_support.h"
#include "ui/string_handle.h"
#include "util/format_text.h"
#include "web/http_file_download_util.h"

namespace {

// Checks the byte structure only: the lead byte gives the sequence length and each following byte
// must start with the bits 10. For example, 0xE2 shifted right by four is 0xE, so three bytes are
// expected; a stray 0x80 matches no lead form and gives 0, which is rejected.
bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += n;
  }
  return true;
}

void checkCachePath(const std::string& url) {
  const std::string folder = "/cache/icons";
  const std::string path = felt::HttpFileDownLoadUtil::getFileCachePath(url, folder);
  // An empty path counts as a refusal of the URL, which is allowed.
  if (path.empty()) return;
  // Whatever the URL holds, the file stays directly inside the folder.
  felt::fuzz::require(path.rfind(folder + "/", 0) == 0);
  const std::string name = path.substr(folder.size() + 1);
  felt::fuzz::require(!name.empty() && name != "." && name != "..");
  for (unsigned char c : name) felt::fuzz::require(c != '/' && c != '\\' && c >= 0x20 && c != 0x7f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // The fields are taken in a fixed order and the text gets what is left, so reordering these
  // calls changes what a saved input means.
  const int cut = in.ConsumeIntegralInRange<int>(-2, 64);
  const double limit = in.ConsumeIntegralInRange<int>(-4, 80) / 2.0;
  const bool noDots = in.ConsumeBool();
  const std::string pattern = in.ConsumeRandomLengthString(16);
  const std::string text = in.ConsumeRemainingBytesAsString();

  checkCachePath(text);
  felt::urlDecode(text);
  felt::checkName(text, limit, noDots);
  felt::checkEmail(felt::Value(text));

  if (std::optional<std::size_t> at = felt::lastString(text, pattern))
    felt::fuzz::require(*at <= text.size() + 1);

  // A negative cut counts as 0 in the bound below, before the cast could turn it into a huge size.
  // With cut 10, a 5-byte text may grow to 13 bytes, while a 40-byte text may not grow.
  const std::string shown = felt::stringHandle(text, cut);
  felt::fuzz::require(shown.size() <=
                      std::max<std::size_t>(text.size(), static_cast<std::size_t>(std::max(cut, 0)) + 3));
  if (isValidUtf8(text)) felt::fuzz::require(isValidUtf8(shown));
  return 0;
}
