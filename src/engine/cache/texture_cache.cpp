#include "engine/cache/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/file_utils.h"

namespace felt {

TexturePtr TextureCache::addImage(const std::string& path) {
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  if (path.empty()) {
    log_.line("image path is empty");
    return nullptr;
  }
  auto data = files_.getDataFromFile(path);
  if (!data) {
    log_.line("image not found: " + path);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
  SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
  auto texture = Texture::adopt(surface, path);
  if (!texture) {
    log_.line("image could not be decoded: " + path);
    return nullptr;
  }
  textures_[path] = texture;
  return texture;
}

TexturePtr TextureCache::getTextureForKey(const std::string& key) const {
  auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::addTexture(const std::string& key, TexturePtr texture) {
  if (texture) textures_[key] = std::move(texture);
}

}  // namespace felt
