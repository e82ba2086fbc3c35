#pragma once

// The Lua half of the host (the class helper, the loaders, the table and file
// helpers): src/script/prelude/*.lua, embedded as text by CMake.

#include <cstddef>

namespace felt::script {

class ScriptHost;

struct PreludeChunk {
  const char* name;
  const char* source;
};
extern const PreludeChunk kPreludeChunks[];
extern const std::size_t kPreludeChunkCount;

// The global the host's private functions are published under until the
// prelude takes them.
inline constexpr const char* kHostInternals = "__feltHost";

// Runs every chunk in file-name order; each receives the host's private
// functions as its argument.
void runPrelude(ScriptHost& host);

}  // namespace felt::script
