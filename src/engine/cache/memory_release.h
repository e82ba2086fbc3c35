#pragma once

#include <cstddef>
#include <string>

namespace felt {

class Assets;

// What a memory warning freed, by kind: counts and bytes.
struct MemoryReleased {
  std::size_t textures = 0, textureBytes = 0;  // unused textures the cache held
  std::size_t images = 0, imageBytes = 0;      // decoded pixels let go
  std::size_t glyphs = 0, glyphBytes = 0;      // kept glyphs and shaped runs
  std::size_t gpuBytes = 0;                    // GPU copies, atlas pages, scratch targets

  std::size_t totalBytes() const { return textureBytes + imageBytes + glyphBytes + gpuBytes; }
  // One line for the log: "freed 3 unused textures (4.1 MiB), ...".
  std::string describe() const;
};

// Frees what can be made again when needed: textures nothing but the cache
// holds, the decoded pixels of images that keep their file's bytes, the
// glyph cache, and on the GPU the copies of dead textures, the atlas's dead
// slots and the scratch targets; then hands the freed memory back to the
// system. Between frames only.
MemoryReleased releaseRebuildableMemory(Assets& assets);

}  // namespace felt
