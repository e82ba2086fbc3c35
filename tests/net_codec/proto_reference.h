/*
 * Parses schema text at run time and builds messages from it with no generated code. parseProto
 * turns text into a file descriptor, ReferencePool links those into one descriptor pool, and make
 * hands out empty messages by full type name.
 */
#pragma once

#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace felt::test {

inline google::protobuf::FileDescriptorProto parseProto(const std::string& name, const std::string& text) {
  namespace pb = google::protobuf;
  pb::io::ArrayInputStream input(text.data(), static_cast<int>(text.size()));
  pb::io::Tokenizer tokenizer(&input, nullptr);
  pb::compiler::Parser parser;
  pb::FileDescriptorProto proto;
  parser.Parse(&tokenizer, &proto);
  // The parser does not fill in the file name. Later files find their imports by it, so it must
  // equal the path written in their import lines.
  proto.set_name(name);
  return proto;
}

// libprotobuf's own reading of a set of schemas (files given imports first):
// the reference the codec is checked and measured against.
struct ReferencePool {
  google::protobuf::DescriptorPool pool;
  // Declared after pool because it is built from the pool's address; members are destroyed in
  // reverse order, so the factory goes first.
  google::protobuf::DynamicMessageFactory factory{&pool};

  explicit ReferencePool(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, text] : files) pool.BuildFile(parseProto(name, text));
  }

  // The factory owns the prototype behind each message, so a message must be gone before this
  // ReferencePool is.
  std::unique_ptr<google::protobuf::Message> make(const std::string& type) {
    const google::protobuf::Descriptor* d = pool.FindMessageTypeByName(type);
    return std::unique_ptr<google::protobuf::Message>(factory.GetPrototype(d)->New());
  }
};

}  // namespace felt::test
