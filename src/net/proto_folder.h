#pragma once

#include <string>

#include "base/line_sink.h"
#include "net/proto_codec.h"
#include "platform/file_utils.h"

namespace felt {

// Registers every .proto file of `folder` (for example "proto/"), found along
// the search paths like any resource: the first search path that holds the
// folder wins, so a folder delivered by a module update shadows the shipped
// one. Files import each other by their names within the folder. False, with
// one log line, when no such folder exists or a file does not build.
bool registerProtoFolder(ProtoCodec& codec, const FileUtils& files, const std::string& folder, LineSink& log);

}  // namespace felt
