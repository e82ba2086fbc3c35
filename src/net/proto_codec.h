#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_sink.h"
#include "base/value.h"
#include "net/proto_schema.h"

namespace google::protobuf {
class FileDescriptorProto;
}

namespace felt {

// One .proto file given as text. `name` is the path that `import` lines of
// other files use for it (for example "lobby.proto").
struct ProtoSource {
  std::string name;
  std::string text;
};

// Protocol-buffer bodies by registered message type name. Schemas arrive at run
// time, as .proto text or as a serialized FileDescriptorSet; each type is then
// prepared once (fields by number, defaults) so that a body is read straight
// from the wire into a message table.
class ProtoCodec {
 public:
  explicit ProtoCodec(LineSink& log);
  ~ProtoCodec();
  ProtoCodec(const ProtoCodec&) = delete;
  ProtoCodec& operator=(const ProtoCodec&) = delete;

  // Registers the files in an order that puts every import first; imports not
  // in the batch must have been registered before. Registering an identical
  // file again changes nothing. A file of a registered name with other
  // content, or a file declaring a registered type anew, replaces the earlier
  // registration (a module update can change a message): that batch applies
  // whole or, when any file fails to build, not at all. Otherwise each failure
  // writes one log line and the files that did build stay registered. True
  // when all files built.
  bool registerProtoSources(const std::vector<ProtoSource>& files);
  bool registerProtoText(std::string_view fileName, std::string_view text);
  // The output of `protoc --include_imports --descriptor_set_out`.
  bool registerDescriptorSet(std::string_view serialized);

  // Types are found by full name, and by the name within their package when
  // no other type has taken it.
  const MessageSchema* schema(std::string_view typeName) const;
  // Every registered message type (nested ones included), in registration order.
  const std::vector<const MessageSchema*>& schemas() const;

  // Bodies larger than this are refused before decoding (one log line): a
  // decoded body costs a small multiple of its bytes, and no real message
  // comes near it.
  static constexpr std::size_t kDefaultMaxBodySize = 2 * 1024 * 1024;
  void setMaxBodySize(std::size_t bytes) { maxBodySize_ = bytes; }
  std::size_t maxBodySize() const { return maxBodySize_; }
  // Counts up whenever any codec prepares schemas: what is cached by schema
  // address is stale once it has moved.
  static std::uint64_t schemaGeneration();
  // Keeps the schemas that decoded tables read their defaults from alive.
  std::shared_ptr<const void> schemaOwner() const { return registry_; }

  // The body of `message` under `typeName`; members that are not fields are
  // left out. Nothing (and one log line) for an unknown type or a value that
  // cannot stand for its field.
  std::optional<std::string> encode(std::string_view typeName, const Value& message) const;
  // The message table of `bytes`: the fields that came, the absent ones read
  // from the type's shared defaults. Nothing (and one log line) for an
  // unknown type, a body over the limit or a body that does not decode.
  std::optional<Value> decode(std::string_view typeName, std::string_view bytes) const;
  // decode's log lines, for readers that build a message of their own from
  // the wire with walkWire (net/proto_wire_walk.h): the schema of `typeName`, or
  // null with the line for an unknown type or a body over the limit; and the
  // line for a body that did not decode.
  const MessageSchema* bodySchema(std::string_view typeName, std::size_t bodySize) const;
  void logUndecodable(std::string_view typeName, std::string_view error, std::size_t bodySize) const;

 private:
  struct Registry;
  bool registerFiles(const std::vector<google::protobuf::FileDescriptorProto>& protos);
  LineSink& log_;
  std::shared_ptr<Registry> registry_;
  std::size_t maxBodySize_ = kDefaultMaxBodySize;
};

}  // namespace felt
