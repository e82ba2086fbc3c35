// Schemas as a module update delivers them: .proto text from outside is
// registered, and every type it defines decodes and encodes a few bodies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/line_sink.h"
#include "fuzz_support.h"
#include "net/proto_codec.h"

namespace {

// Bodies that touch every wire type, a nested length and a group.
const std::string_view kBodies[] = {
    {"", 0},
    {"\x08\x96\x01\x10\x01", 5},
    {"\x0a\x03\x08\x01\x12\x00\x1d\x00\x00\x80\x3f\x21\x00\x00\x00\x00\x00\x00\xf0\x3f", 20},
    {"\x0b\x08\x01\x0c\x12\x02\x0a\x00", 8},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  felt::NullSink log;
  felt::ProtoCodec codec(log);
  if (!codec.registerProtoText("fuzzed.proto", std::string_view(reinterpret_cast<const char*>(data), size)))
    return 0;
  for (const felt::MessageSchema* schema : codec.schemas()) {
    for (std::string_view body : kBodies) {
      std::optional<felt::Value> message = codec.decode(schema->fullName, body);
      if (!message) continue;
      if (std::optional<std::string> encoded = codec.encode(schema->fullName, *message))
        felt::fuzz::require(codec.decode(schema->fullName, *encoded).has_value());
    }
  }
  return 0;
}
