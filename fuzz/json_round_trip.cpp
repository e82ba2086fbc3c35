// JSON text from outside (settings, HTTP answers, version files) through
// parseJson, and its encoding back: what toJson writes must parse again and
// settle after one more round.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<felt::Value> value = felt::parseJson(text, &error);
  if (!value) {
    felt::fuzz::require(!error.empty());
    return 0;
  }
  const std::string once = felt::toJson(*value);
  std::optional<felt::Value> again = felt::parseJson(once);
  felt::fuzz::require(again.has_value());
  const std::string twice = felt::toJson(*again);
  std::optional<felt::Value> third = felt::parseJson(twice);
  felt::fuzz::require(third.has_value() && felt::toJson(*third) == twice);
  return 0;
}
