#pragma once

#include <string>
#include <unordered_map>

#include "base/line_sink.h"
#include "engine/cache/texture.h"

namespace felt {

class FileUtils;

// Decoded images by the name they were asked for, found through the file
// search paths. A missing or undecodable file gives nullptr and one log line
// per call.
class TextureCache {
 public:
  TextureCache(const FileUtils& files, LineSink& log) : files_(files), log_(log) {}

  TexturePtr addImage(const std::string& path);
  TexturePtr getTextureForKey(const std::string& key) const;
  void addTexture(const std::string& key, TexturePtr texture);
  void removeTextureForKey(const std::string& key) { textures_.erase(key); }
  void removeAllTextures() { textures_.clear(); }
  std::size_t size() const { return textures_.size(); }
  // One line per cached texture (name, holders besides the cache, pixel size
  // and memory), sorted by name, then the totals.
  std::string describe() const;

 private:
  const FileUtils& files_;
  LineSink& log_;
  std::unordered_map<std::string, TexturePtr> textures_;
};

}  // namespace felt
