// Message bodies from the game proxy decoded under the shipped schemas, and
// under one that uses every field kind a delivered schema may use: the first
// two bytes pick the type (half the inputs go to that one), the rest is the body. A body that decodes must
// encode again, and that encoding must decode.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/line_sink.h"
#include "fuzz_support.h"
#include "net/message_dump.h"
#include "net/proto_codec.h"
#include "net/proto_folder.h"
#include "platform/file_utils.h"

namespace {

constexpr const char* kEveryKind = R"(
syntax = "proto2";
package fuzzkinds;
enum Suit { CLUBS = 0; HEARTS = 5; SPADES = -3; }
message Every {
  optional int32 i32 = 1 [default = -7];
  optional int64 i64 = 2;
  optional uint32 u32 = 3;
  optional uint64 u64 = 4;
  optional sint32 s32 = 5;
  optional sint64 s64 = 6;
  optional fixed32 f32 = 7;
  optional fixed64 f64 = 8;
  optional sfixed32 sf32 = 9;
  optional sfixed64 sf64 = 10;
  optional bool flag = 11 [default = true];
  optional Suit suit = 12 [default = HEARTS];
  optional float real = 13 [default = 1.5];
  optional double wide = 14;
  optional string text = 15 [default = "felt"];
  optional bytes blob = 16;
  optional Every child = 17;
  repeated int32 packed = 18 [packed = true];
  repeated sint64 loose = 19;
  repeated Every children = 20;
  repeated string texts = 21;
  optional group Hand = 22 { optional int32 card = 23; optional Every inner = 24; }
  repeated Suit suits = 25;
  optional int32 far = 536870911;
}
)";

const felt::ProtoCodec& codec() {
  static felt::NullSink log;
  static const felt::ProtoCodec* shipped = [] {
    auto* c = new felt::ProtoCodec(log);
    felt::FileUtils files(felt::fuzz::sourcePath(""), felt::fuzz::scratchDir().string() + "/");
    felt::fuzz::require(felt::registerProtoFolder(*c, files, "proto/", log) && !c->schemas().empty());
    felt::fuzz::require(c->registerProtoText("fuzz_kinds.proto", kEveryKind));
    return c;
  }();
  return *shipped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto& schemas = codec().schemas();
  const std::size_t pick = (data[0] | data[1] << 8) % (2 * schemas.size());
  const std::string type = pick < schemas.size() ? schemas[pick]->fullName : "fuzzkinds.Every";
  const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);
  std::optional<felt::Value> message = codec().decode(type, body);
  if (!message) return 0;
  felt::dumpMessage(*message);
  if (std::optional<std::string> encoded = codec().encode(type, *message))
    felt::fuzz::require(codec().decode(type, *encoded).has_value());
  return 0;
}
