// The codec against Google's protobuf (Debian's python3-protobuf and protoc):
// random messages of every shipped schema and of schemas with every feature,
// written by Google and read by the codec, then written by the codec (from a
// module's table and from the decoded table) and read by Google.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "codec_fixture.h"
#include "net/proto_wire_walk.h"
#include "reference_schemas.h"
#include "support/temp_dir.h"

namespace felt::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
// Both numbers go onto the script's gen command line in SetUp, the seed first and then the count,
// so their order there is part of the contract with the script.
constexpr int kSeed = 20270103;
constexpr int kPerType = 12;

std::string script() {
  return repoRoot() + "tests/net_codec/google_reference.py";
}

// Runs `command`; its output, and false when it did not exit 0.
bool run(const std::string& command, std::string& output) {
  // The error stream is folded into the output, so a failed assertion that prints it shows what
  // the tool complained about.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  // The bytes are appended by count, so output holding zero bytes is kept whole; a read of 0 ends
  // the loop.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  // pclose waits for the command and returns its wait status, which is 0 just for a normal exit
  // with code 0. A signal or an error from pclose also gives false.
  return pclose(pipe) == 0;
}

// Two digits make one byte, so "0aff" becomes the bytes 0a and ff. The empty string gives an empty
// result, which is how a message with nothing set arrives.
std::string unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: a byte such as 0xf0 held in a signed char would shift to a negative
  // index into the digits.
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// What difference() uses to decide which fields must come back in integer form and not merely as
// an equal number.
bool isInteger(FieldKind kind) {
  return kind != FieldKind::Bool && kind != FieldKind::Float && kind != FieldKind::Double &&
         wire::isScalar(kind);
}

// A value as Google rendered it, as a module would write it.
Value moduleValue(const FieldSchema& field, const Value& rendered);

// Calls itself through moduleValue for nested messages. A field missing from the rendering stays
// missing in the result, and difference() relies on that to tell an absent field from one set to
// its default.
Value moduleTable(const MessageSchema& schema, const Value& rendered) {
  Value table = Value::table();
  for (const auto& [key, item] : *rendered.asTable()) {
    const FieldSchema* field = schema.byName(key);
    if (field == nullptr) continue;
    Value v = Value::table();
    if (field->map) {
      // Maps are rendered as a list of key and value pairs, not as an object, so a key can keep
      // its own kind: a pair starting with "-5" sets the integer key -5. In a map's entry message
      // the first field is the key and the second the value; the pair itself counts from 1.
      const MessageSchema& entry = *field->message;
      for (const auto& [_, pair] : *item.asTable())
        v.set(moduleValue(entry.fields[0], pair[1]), moduleValue(entry.fields[1], pair[2]));
    } else if (field->repeated) {
      for (const auto& [_, element] : *item.asTable()) v.asTable()->append(moduleValue(*field, element));
    } else {
      v = moduleValue(*field, item);
    }
    table.set(key, v);
  }
  return table;
}

// Strings and bytes come as hex and integers as decimal text, which avoids the rounding of large
// numbers in JSON. stoll throws above the signed 64-bit range, so an unsigned 64-bit value has to
// be rendered in its signed form.
Value moduleValue(const FieldSchema& field, const Value& rendered) {
  switch (field.kind) {
    case FieldKind::Message:
    case FieldKind::Group:
      return moduleTable(*field.message, rendered);
    case FieldKind::String:
    case FieldKind::Bytes:
      return Value(unhex(rendered.asText()));
    case FieldKind::Bool:
      return rendered;
    case FieldKind::Float:
    case FieldKind::Double:
      return Value(rendered.asNumber());
    default:
      return Value(static_cast<std::int64_t>(std::stoll(rendered.asText())));
  }
}

// The first difference between what Google holds (`want`, a module's table,
// with the defaults of absent scalars in `absent`) and what the codec read,
// through the table's defaults as a module reads it; "" when none.
std::string difference(const MessageSchema& schema, const Value& want, const Value& absent, const Value& got,
                       const std::string& path) {
  if (!got.isTable()) return path + ": not a table";
  // Going by the schema and not by the table's keys means a field absent on both sides is still
  // checked, against its default. The first mismatch ends the walk.
  for (const FieldSchema& field : schema.fields) {
    const std::string at = path + "." + field.name;
    const Value w = want.get(field.key);
    const Value g = got.get(field.key);
    if (w.isNil()) {
      // An unset oneof member must read nil. If it gave a default, a module could not tell which
      // member was sent.
      if (field.oneof >= 0) {
        if (!g.isNil()) return at + ": another oneof member reads " + g.toText();
      } else if (field.repeated || field.message) {
        // Size 0 means the table holds nothing itself, even though reading a field of an absent
        // message still gives that field's default.
        if (!g.isTable() || g.asTable()->size() != 0) return at + ": absent, yet not an empty table";
      } else {
        // Google's default is preferred where the case gives one. Nested calls pass no such table,
        // so inside them the schema's own default is compared.
        const Value d = absent.isTable() && !absent.get(field.key).isNil()
                            ? moduleValue(field, absent.get(field.key))
                            : field.defaultValue;
        if (g != d) return at + ": default " + g.toText() + ", Google says " + d.toText();
      }
      continue;
    }
    if (field.map) {
      // With equal sizes, finding each wanted key below also rules out extra keys. A missing key
      // reads as something other than the wanted value and is reported there.
      if (!g.isTable() || g.asTable()->size() != w.asTable()->size()) return at + ": map sizes differ";
      for (const auto& [k, v] : *w.asTable()) {
        const Value gv = g.get(k);
        const FieldSchema& valueField = field.message->fields[1];
        const std::string d = valueField.message ? difference(*valueField.message, v, Value(), gv, at + "[]")
                              : gv == v          ? ""
                                                 : at + "[" + k.toText() + "]: " + gv.toText();
        if (!d.empty()) return d;
      }
    } else if (field.repeated) {
      if (!g.isTable() || g.asTable()->length() != w.asTable()->length()) return at + ": list lengths differ";
      // Lists count from 1, and the lengths were compared first, so no extra element goes unseen.
      for (std::size_t i = 1; i <= w.asTable()->length(); ++i) {
        const Value wi = w.get(static_cast<std::int64_t>(i));
        const Value gi = g.get(static_cast<std::int64_t>(i));
        const std::string d = field.message ? difference(*field.message, wi, Value(), gi, at + "[]")
                              : gi == wi    ? ""
                                            : at + "[" + std::to_string(i) + "]: " + gi.toText();
        if (!d.empty()) return d;
      }
    } else if (field.message) {
      const std::string d = difference(*field.message, w, Value(), g, at);
      // For integer kinds equality is not enough: the value must also be held as an integer, not
      // as a floating number.
      if (!d.empty()) return d;
    } else if (g != w || (isInteger(field.kind) && !g.isInteger())) {
      return at + ": " + g.toText() + ", Google says " + w.toText();
    }
  }
  return "";
}

// SetUp prepares the inputs in a strict order: the schemas go to a temporary folder, protoc turns
// them into a descriptor set, the codec registers it, and the script generates cases from the same
// set.
class GoogleReference : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing interpreter skips the test instead of failing it, while a failing protoc run fails
    // the assertion below.
    if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is missing";
    dir.write("every3.proto", kEvery3);
    dir.write("every2.proto", kEvery2);
    std::string files = "every3.proto every2.proto";
    // Files are passed by bare name and found through the two -I folders, so the names inside the
    // set match the way the schemas import one another.
    for (const auto& entry : std::filesystem::directory_iterator(repoRoot() + "proto")) {
      if (entry.path().extension() == ".proto") files += " " + entry.path().filename().string();
    }
    std::string out;
    // The imports are included so that the set can be registered by itself, without looking for
    // other files.
    ASSERT_TRUE(run("protoc --include_imports --descriptor_set_out=" + dir.file("set.pb") + " -I " +
                        dir.dir() + " -I " + repoRoot() + "proto " + files,
                    out))
        << out;
    ASSERT_TRUE(codec.registerDescriptorSet(dir.read("set.pb"))) << log.lines.front();
    ASSERT_TRUE(run(std::string(kPython) + " " + script() + " gen " + dir.file("set.pb") + " " +
                        std::to_string(kSeed) + " " + std::to_string(kPerType) + " " +
                        dir.file("cases.jsonl"),
                    out))
        << out;
  }

  std::vector<Value> cases() const {
    std::vector<Value> all;
    std::istringstream in(dir.read("cases.jsonl"));
    for (std::string line; std::getline(in, line);) all.push_back(parseJson(line).value());
    return all;
  }

  TempDir dir;
  // Declared ahead of the codec because members are built in order and the codec is constructed
  // from this log.
  CollectedLines log;
  ProtoCodec codec{log};
};

// Encodings are collected for the whole run and handed to Google in one check at the end, which
// saves starting the interpreter per message.
TEST_F(GoogleReference, WhatGoogleWritesTheCodecReadsAndWhatTheCodecWritesGoogleReads) {
  const std::vector<Value> all = cases();
  std::size_t types = 0;
  std::string back;
  for (const Value& c : all) {
    const std::string type = c["type"].asText();
    const MessageSchema* schema = codec.schema(type);
    ASSERT_NE(schema, nullptr) << type;
    const std::string wire = unhex(c["wire"].asText());
    const Value want = moduleTable(*schema, c["set"]);

    const std::optional<Value> got = codec.decode(type, wire);
    ASSERT_TRUE(got) << type << " " << c["wire"].asText();
    const std::string d = difference(*schema, want, c["absent"], *got, type);
    // This does not stop the test, so one run reports the differences of the other cases too.
    EXPECT_EQ(d, "") << c["wire"].asText();

    // A module's table, and the decoded table sent on as it is.
    for (const auto& [what, table] : {std::pair{"module", want}, std::pair{"decoded", *got}}) {
      const std::optional<std::string> felt = codec.encode(type, table);
      ASSERT_TRUE(felt) << type << " " << what << ": " << (log.lines.empty() ? "" : log.lines.back());
      Value line = Value::table();
      line.set("type", type);
      line.set("what", what);
      line.set("wire", c["wire"]);
      // Encoded messages are arbitrary bytes, which JSON text cannot carry directly, hence the
      // hex.
      line.set("felt", hex(*felt));
      back += toJson(line) + "\n";
    }
    // Despite its name this counts cases with a non-empty body, not message types. With 200 cases,
    // more than 100 must hold something, or the comparison would prove little.
    types += c["wire"].asText().empty() ? 0 : 1;
  }
  EXPECT_GT(types, all.size() / 2) << "most messages hold something";
  dir.write("felt.jsonl", back);
  std::string out;
  EXPECT_TRUE(run(
      std::string(kPython) + " " + script() + " check " + dir.file("set.pb") + " " + dir.file("felt.jsonl"),
      out))
      << out;
  // The exit code alone is not relied on: the printed count must be there too, so a check that
  // printed nothing fails.
  EXPECT_NE(out.find("mismatched 0"), std::string::npos) << out;
}

}  // namespace
}  // namespace felt::test
