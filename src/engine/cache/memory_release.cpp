#include "engine/cache/memory_release.h"

#include <fmt/format.h>

#include "engine/cache/assets.h"
#include "engine/render/gl_device.h"
#include "platform/freed_memory.h"

namespace felt {

std::string MemoryReleased::describe() const {
  auto mib = [](std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
  return fmt::format(
      "freed {} unused textures ({:.1f} MiB), the pixels of {} decoded images ({:.1f} MiB), {} glyphs "
      "({:.1f} MiB), {:.1f} MiB on the GPU; {:.1f} MiB in all",
      textures, mib(textureBytes), images, mib(imageBytes), glyphs, mib(glyphBytes), mib(gpuBytes),
      mib(totalBytes()));
}

MemoryReleased releaseRebuildableMemory(Assets& assets) {
  MemoryReleased released;
  const TextureCache::Freed unused = assets.textures().removeUnusedTextures();
  released.textures = unused.count;
  released.textureBytes = unused.bytes;
  const TextureCache::Freed pixels = assets.textures().dropDecodedPixels();
  released.images = pixels.count;
  released.imageBytes = pixels.bytes;
  const GlyphCache::Dropped glyphs = assets.fonts().glyphs().clear();
  released.glyphs = glyphs.strips;
  released.glyphBytes = glyphs.bytes;
  // After the cache let go: the dead textures' GPU copies go in this sweep.
  if (GlDevice* device = GlDevice::existing()) released.gpuBytes = device->trim();
  returnFreedMemory();
  return released;
}

}  // namespace felt
