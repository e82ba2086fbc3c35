/*
 * Builds the resource caches over one file finder and one log, and loads bitmap fonts on demand. A
 * font goes from its text file through the parser to its page image in the texture cache, and is
 * then kept by path.
 */
#include "engine/cache/assets.h"

#include "platform/file_utils.h"

namespace felt {
namespace {

FontConfig fontConfigOf(const FileUtils& files, LineSink& log) {
  auto text = files.getStringFromFile("fonts/fonts.json");
  return text ? parseFontConfig(*text, log) : FontConfig{};
}

}  // namespace

Assets::Assets(const FileUtils& files, LineSink& log) : Assets(files, log, fontConfigOf(files, log)) {}

// frames_ holds a reference to textures_, which is declared earlier and therefore built first.
Assets::Assets(const FileUtils& files, LineSink& log, FontConfig fonts)
    : files_(files),
      log_(log),
      textures_(files, log),
      frames_(files, textures_, log),
      fonts_(std::move(fonts), &log) {}

std::shared_ptr<const BitmapFont> Assets::bitmapFont(const std::string& fntPath) {
  if (auto it = bitmapFonts_.find(fntPath); it != bitmapFonts_.end()) return it->second;
  auto text = files_.getStringFromFile(fntPath);
  if (!text) {
    log_.line("bitmap font not found: " + fntPath);
    return nullptr;
  }
  std::string error;
  auto font = parseBitmapFont(*text, &error);
  if (!font) {
    log_.line("bitmap font is malformed: " + fntPath + " (" + error + ")");
    return nullptr;
  }
  // For "fonts/a.fnt" with page "a.png" this gives "fonts/a.png"; a path without a slash uses the
  // page name alone.
  auto slash = fntPath.rfind('/');
  std::string page =
      slash == std::string::npos ? font->pageFile : fntPath.substr(0, slash + 1) + font->pageFile;
  font->texture = textures_.addImage(page);
  if (!font->texture) return nullptr;
  auto shared = std::make_shared<const BitmapFont>(std::move(*font));
  // Stored only once the page has loaded, so a font that failed is tried again on the next call.
  bitmapFonts_[fntPath] = shared;
  return shared;
}

}  // namespace felt
