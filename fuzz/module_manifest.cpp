// A module's version file as the update server sends it: parsed, written
// back, and checked against a key it was never signed with.
#include "update/module_manifest.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

// A fixed, valid public key: no fuzzed manifest carries its signature.
const std::string kPublicKey = "3b6a27bcceb6a42d62a3a8d02a6f0d73653215771de243a63ac048a18b59da29";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<felt::ModuleManifest> manifest = felt::parseModuleManifest(text, &error);
  if (!manifest) {
    felt::fuzz::require(!error.empty());
    return 0;
  }
  std::optional<felt::ModuleManifest> again = felt::parseModuleManifest(manifest->toJson());
  felt::fuzz::require(again && again->signedText() == manifest->signedText() &&
                      again->signature == manifest->signature);
  felt::fuzz::require(!felt::verifyManifest(*manifest, kPublicKey));
  return 0;
}
