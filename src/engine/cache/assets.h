#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "base/line_sink.h"
#include "engine/cache/program_cache.h"
#include "engine/cache/sprite_frame_cache.h"
#include "engine/cache/texture_cache.h"
#include "engine/render/bitmap_font.h"
#include "engine/render/font_library.h"

namespace felt {

class FileUtils;

// What sprites, labels, widgets and layouts load from: files through the
// search paths, the texture, sprite-frame and program caches, fonts and
// bitmap fonts. One per shell; widgets keep a reference, so it outlives them.
class Assets {
 public:
  // Fonts as "fonts/fonts.json" (found through the search paths) names
  // them, or the default Debian font paths when there is no such file.
  Assets(const FileUtils& files, LineSink& log);
  Assets(const FileUtils& files, LineSink& log, FontConfig fonts);
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  const FileUtils& files() const { return files_; }
  LineSink& log() { return log_; }
  TextureCache& textures() { return textures_; }
  SpriteFrameCache& spriteFrames() { return frames_; }
  ProgramCache& programs() { return programs_; }
  FontLibrary& fonts() { return fonts_; }

  // A bitmap font by its .fnt path (its page image found beside it); nullptr
  // with one log line when the file or its page is missing or malformed.
  std::shared_ptr<const BitmapFont> bitmapFont(const std::string& fntPath);

 private:
  const FileUtils& files_;
  LineSink& log_;
  TextureCache textures_;
  SpriteFrameCache frames_;
  ProgramCache programs_;
  FontLibrary fonts_;
  std::unordered_map<std::string, std::shared_ptr<const BitmapFont>> bitmapFonts_;
};

}  // namespace felt
