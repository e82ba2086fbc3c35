// The settings store's file as the disk hands it back (truncated, edited,
// damaged): loaded, read under every key, changed and loaded again.
#include "platform/user_default.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/line_sink.h"
#include "fuzz_support.h"
#include "platform/file_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path dir = felt::fuzz::scratchDir() / "writable";
  felt::fuzz::resetDir(dir);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  felt::fuzz::writeFile(dir / felt::UserDefault::kFileName, bytes);

  felt::FileUtils files(dir.string() + "/", dir.string() + "/");
  felt::NullSink sink;
  std::vector<std::string> keys{"", "music", "0"};
  nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
  if (doc.is_object())
    for (const auto& item : doc.items()) keys.push_back(item.key());

  std::vector<std::string> seen;
  {
    felt::UserDefault store(files, sink);
    for (const std::string& key : keys) {
      seen.push_back(store.getStringForKey(key, "<none>"));
      store.getIntegerForKey(key, -1);
      store.getBoolForKey(key, false);
    }
    store.setIntegerForKey("fuzz.counter", 7);
  }
  // What the store wrote must load back as it was read.
  felt::UserDefault reloaded(files, sink);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == "fuzz.counter") continue;
    felt::fuzz::require(reloaded.getStringForKey(keys[i], "<none>") == seen[i]);
  }
  felt::fuzz::require(reloaded.getIntegerForKey("fuzz.counter") == 7);
  return 0;
}
