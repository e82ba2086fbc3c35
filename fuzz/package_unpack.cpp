// A downloaded module package as the server (or someone between) sends it:
// whatever the archive holds, nothing may land outside the destination.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "update/package_unpacker.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path root = felt::fuzz::scratchDir() / "unpack";
  felt::fuzz::resetDir(root);
  const fs::path archive = root / "module.zip";
  const fs::path destination = root / "out" / "module";
  felt::fuzz::writeFile(archive, std::string_view(reinterpret_cast<const char*>(data), size));

  const felt::UnpackResult result = felt::unpackPackage(archive.string(), destination.string());
  felt::fuzz::require(result.ok == result.error.empty());
  // Only the archive itself and what is under "out/" may exist.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    felt::fuzz::require(name == "module.zip" || name == "out");
  }
  for (const auto& entry : fs::directory_iterator(root / "out", ec))
    felt::fuzz::require(entry.path().filename() == "module");
  return 0;
}
