#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/line_sink.h"
#include "engine/cache/sprite_frame.h"
#include "engine/cache/texture_cache.h"

namespace felt {

// Sprite frames by name, filled from sheet files. A sheet is JSON (whatever
// its file extension):
//   {"texture": "icon_mask.png",
//    "frames": {"circle_icon_mask.png": {"x": 0, "y": 0, "w": 96, "h": 96}, ...}}
// "texture" is looked up beside the sheet first, then through the search paths.
class SpriteFrameCache {
 public:
  SpriteFrameCache(const FileUtils& files, TextureCache& textures, LineSink& log)
      : files_(files), textures_(textures), log_(log) {}

  // Loads every frame of a sheet (once per sheet); false, with one log line,
  // for a missing or malformed sheet, a missing texture, or a frame outside it.
  bool addSpriteFramesWithFile(const std::string& sheetPath);
  void addSpriteFrame(SpriteFramePtr frame, const std::string& name);
  SpriteFramePtr getSpriteFrame(const std::string& name) const;
  void removeSpriteFrames() { frames_.clear(), loadedSheets_.clear(); }

 private:
  const FileUtils& files_;
  TextureCache& textures_;
  LineSink& log_;
  std::unordered_map<std::string, SpriteFramePtr> frames_;
  std::unordered_set<std::string> loadedSheets_;
};

}  // namespace felt
