/*
 * Loads sprite sheets from JSON into a table of frames by name. A sheet is parsed, its texture
 * loaded and each rectangle checked before anything is published, so a sheet is taken whole or not
 * at all.
 */
#include "engine/cache/sprite_frame_cache.h"

#include <nlohmann/json.hpp>

#include "platform/file_utils.h"

namespace felt {

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetPath) {
  if (loadedSheets_.count(sheetPath)) return true;
  auto text = files_.getStringFromFile(sheetPath);
  if (!text) {
    log_.line("sprite sheet not found: " + sheetPath);
    return false;
  }
  // The final false turns exceptions off: a syntax error gives a discarded value, caught by the
  // next test.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("texture") || !doc["texture"].is_string() ||
      !doc.contains("frames") || !doc["frames"].is_object()) {
    log_.line("sprite sheet is malformed: " + sheetPath);
    return false;
  }
  std::string textureName = doc["texture"].get<std::string>();
  // Sheet "ui/icons.json" with texture "icons.png" gives "ui/icons.png".
  auto slash = sheetPath.rfind('/');
  std::string beside =
      slash == std::string::npos ? textureName : sheetPath.substr(0, slash + 1) + textureName;
  // An image that exists beside the sheet but fails to load is not retried through the search
  // paths.
  TexturePtr texture =
      files_.isFileExist(beside) ? textures_.addImage(beside) : textures_.addImage(textureName);
  if (!texture) {
    log_.line("sprite sheet texture missing: " + sheetPath);
    return false;
  }
  std::unordered_map<std::string, SpriteFramePtr> parsed;
  for (const auto& item : doc["frames"].items()) {
    const std::string& name = item.key();
    const auto& r = item.value();
    // The key must be known to exist before r[k], because a const JSON object cannot be indexed by
    // a missing key. Values such as 1.5 or "1" are refused.
    auto num = [&](const char* k) { return r.is_object() && r.contains(k) && r[k].is_number_integer(); };
    if (!num("x") || !num("y") || !num("w") || !num("h")) {
      log_.line("sprite sheet frame is malformed: " + sheetPath + " " + name);
      return false;
    }
    PixelRect rect{r["x"].get<int>(), r["y"].get<int>(), r["w"].get<int>(), r["h"].get<int>()};
    // A frame may touch the edge: x 32 with w 96 fits a texture 128 wide.
    if (rect.x < 0 || rect.y < 0 || rect.w <= 0 || rect.h <= 0 || rect.x + rect.w > texture->width() ||
        rect.y + rect.h > texture->height()) {
      log_.line("sprite sheet frame lies outside its texture: " + sheetPath + " " + name);
      return false;
    }
    auto frame = std::make_shared<SpriteFrame>();
    frame->name = name;
    frame->texture = texture;
    frame->rect = rect;
    parsed[name] = std::move(frame);
  }
  // A frame already cached under the same name is replaced; anyone holding the old one keeps it
  // through the shared pointer.
  for (auto& [name, frame] : parsed) frames_[name] = std::move(frame);
  // Recorded only on success, so a sheet that failed is read again when next asked for.
  loadedSheets_.insert(sheetPath);
  return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFramePtr frame, const std::string& name) {
  if (frame) frames_[name] = std::move(frame);
}

SpriteFramePtr SpriteFrameCache::getSpriteFrame(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second;
}

}  // namespace felt
