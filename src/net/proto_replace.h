#pragma once

#include <google/protobuf/descriptor.pb.h>

#include <set>
#include <string>
#include <vector>

namespace felt {

// The full names of the messages and enums a file declares at its top level
// (nested types travel with their parent).
std::set<std::string> topLevelSymbols(const google::protobuf::FileDescriptorProto& file);

// The files to build when `fresh` files replace what `registered` (in build
// order) holds: a registered file of the same name is dropped; a registered
// type that a fresh file declares too is cut out of its old file, and the
// files that could see the old type import the fresh file instead. The fresh
// files come last.
std::vector<google::protobuf::FileDescriptorProto> replacedFileSet(
    const std::vector<google::protobuf::FileDescriptorProto>& registered,
    const std::vector<google::protobuf::FileDescriptorProto>& fresh);

}  // namespace felt
