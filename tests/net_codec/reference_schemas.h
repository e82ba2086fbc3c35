/*
 * Two protobuf schemas kept as source text, to be parsed at run time by whatever loads them. They
 * sit in separate packages, ref3 and ref2, so their full type names do not clash when both are
 * loaded together. In each, one wide message carries the field kinds and refers to a small message
 * and an enum declared above it.
 */
#pragma once

// Schemas with every protobuf feature, for the checks against Google's
// protobuf: proto3 (open enums, implicit and explicit presence, packed
// lists, oneof, maps) and proto2 (closed enums, declared defaults, groups,
// packed and unpacked lists, oneof, maps).

namespace felt::test {

// Proto3 requires the first enum value to be zero, hence COLOR_NONE; NEG checks a negative value,
// which travels as a ten-byte varint. Lists of numbers are packed by default here, so r_unpacked
// has to opt out. Fields from 16 up need a two-byte tag: 16 << 3 is 128, one past what a single
// varint byte holds.
inline constexpr const char* kEvery3 = R"(
syntax = "proto3";
package ref3;
enum Color { COLOR_NONE = 0; RED = 1; GREEN = 2; NEG = -3; }
message Leaf { int32 a = 1; string s = 2; }
message All3 {
  int32 i32 = 1; int64 i64 = 2; uint32 u32 = 3; uint64 u64 = 4; sint32 s32 = 5; sint64 s64 = 6;
  fixed32 f32 = 7; fixed64 f64 = 8; sfixed32 sf32 = 9; sfixed64 sf64 = 10; bool b = 11;
  float fl = 12; double db = 13; string str = 14; bytes by = 15; Color color = 16; Leaf leaf = 17;
  repeated int32 r_i32 = 18; repeated sint64 r_s64 = 19; repeated double r_db = 20; repeated bool r_b = 21;
  repeated int32 r_unpacked = 22 [packed = false]; repeated Color r_color = 23;
  repeated string r_str = 24; repeated Leaf r_leaf = 25;
  optional int32 o_i32 = 26; optional string o_str = 27;
  oneof pick { int32 p_int = 28; string p_str = 29; Leaf p_leaf = 30; }
  map<string, int32> m_si = 31; map<int64, Leaf> m_leaf = 32; map<bool, string> m_bs = 33;
  map<uint32, Color> m_color = 34;
  All3 next = 35; repeated fixed64 r_f64 = 36; repeated float r_fl = 37;
}
)";

// Suit has no zero value, so a reader that falls back to 0 instead of the declared or first value
// shows up. Being a raw string, the escapes in the default of by reach the schema parser untouched
// and become bytes 1 and 2 there.
inline constexpr const char* kEvery2 = R"(
syntax = "proto2";
package ref2;
enum Suit { CLUBS = 1; DIAMONDS = 2; HEARTS = 3; SPADES = 4; }
message Inner2 { optional int32 x = 1 [default = 42]; optional Suit suit = 2 [default = HEARTS]; }
message All2 {
  optional int32 i32 = 1 [default = -7]; optional int64 i64 = 2 [default = 12345678901];
  optional uint32 u32 = 3 [default = 9]; optional uint64 u64 = 4; optional sint32 s32 = 5 [default = -5];
  optional fixed64 f64 = 6 [default = 77]; optional bool b = 7 [default = true];
  optional float fl = 8 [default = 1.5]; optional double db = 9 [default = -2.5];
  optional string str = 10 [default = "hello"]; optional bytes by = 11 [default = "\001\002"];
  optional Suit suit = 12 [default = SPADES];
  repeated int32 r_unpacked = 14; repeated int32 r_packed = 15 [packed = true]; repeated Suit r_suit = 16;
  repeated Suit r_suit_packed = 28 [packed = true];
  optional Inner2 inner = 17; repeated Inner2 r_inner = 18;
  optional group Grp = 19 { optional int32 g = 20; optional string gs = 21; }
  repeated group RGrp = 22 { optional int32 rg = 23; }
  oneof choice { Suit c_suit = 24; string c_str = 25; Inner2 c_inner = 26; }
  map<int32, Inner2> m_inner = 27; map<string, string> m_ss = 29;
}
)";

}  // namespace felt::test
