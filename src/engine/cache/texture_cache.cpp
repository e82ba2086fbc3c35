#include "engine/cache/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <vector>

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
  texture->setPackable();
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

std::string TextureCache::describe() const {
  std::vector<const TexturePtr*> sorted;
  sorted.reserve(textures_.size());
  for (const auto& entry : textures_) sorted.push_back(&entry.second);
  std::sort(sorted.begin(), sorted.end(),
            [](const TexturePtr* a, const TexturePtr* b) { return (*a)->key() < (*b)->key(); });
  std::string text;
  std::size_t totalBytes = 0;
  for (const TexturePtr* texture : sorted) {
    const Texture& t = **texture;
    const std::size_t bytes = static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height()) * 4;
    totalBytes += bytes;
    text += fmt::format("\"{}\" holders={} {} x {} = {} KB\n", t.key(), texture->use_count() - 1, t.width(),
                        t.height(), (bytes + 1023) / 1024);
  }
  text += fmt::format("TextureCache: {} textures, {} KB", textures_.size(), (totalBytes + 1023) / 1024);
  return text;
}

}  // namespace felt
