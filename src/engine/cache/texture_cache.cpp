/*
 * Turns image paths into shared textures, either at once on the calling thread or through a
 * background decode. A request looks first among the finished textures, then among the decodes
 * under way, and only then starts work. A finished decode moves from decoding_ to textures_ and
 * queues its callbacks, which pump() runs later. The worker only reads and decodes the file, so
 * the maps stay with the loop thread.
 */
#include "engine/cache/texture_cache.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/cache/image_decode.h"
#include "platform/file_utils.h"

namespace felt {

namespace {

std::optional<std::vector<unsigned char>> readFile(const std::string& fullPath) {
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

TexturePtr TextureCache::addImage(const std::string& path) {
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  if (auto it = decoding_.find(path); it != decoding_.end()) {
    // Completing the job runs finishDecode, which fills textures_ or logs the failure, so the
    // lookup below gives the outcome. Callbacks queued by addImageAsync still wait for pump().
    decoder_.complete(it->second.job);
    return getTextureForKey(path);
  }
  if (path.empty()) {
    log_.line("image path is empty");
    return nullptr;
  }
  auto data = files_.getDataFromFile(path);
  if (!data) {
    log_.line("image not found: " + path);
    return nullptr;
  }
  TexturePtr texture = decodeImage(*data, path);
  if (!texture) {
    log_.line("image could not be decoded: " + path);
    return nullptr;
  }
  textures_[path] = texture;
  return texture;
}

void TextureCache::addImageAsync(const std::string& path, Loaded loaded) {
  if (auto it = textures_.find(path); it != textures_.end()) {
    // Queued rather than called here, so the callback does not run before addImageAsync returns.
    if (loaded) ready_.emplace_back(std::move(loaded), it->second);
    return;
  }
  if (auto it = decoding_.find(path); it != decoding_.end()) {
    if (loaded) it->second.callbacks.push_back(std::move(loaded));
    return;
  }
  // Found here, so the worker never reads the search paths the loop changes.
  const std::string fullPath = path.empty() ? "" : files_.fullPathForFilename(path);
  if (fullPath.empty()) {
    log_.line(path.empty() ? "image path is empty" : "image not found: " + path);
    if (loaded) ready_.emplace_back(std::move(loaded), nullptr);
    return;
  }
  Decode& decode = decoding_[path];
  if (loaded) decode.callbacks.push_back(std::move(loaded));
  // The worker fills this slot and the completion empties it. The work closure holds copies of the
  // paths and no reference to the cache.
  auto result = std::make_shared<TexturePtr>();
  decode.job = decoder_.post(
      [fullPath, path, result] {
        if (auto bytes = readFile(fullPath)) *result = decodeImage(*bytes, path);
      },
      [this, path, result] { finishDecode(path, std::move(*result)); });
}

void TextureCache::finishDecode(const std::string& path, TexturePtr texture) {
  auto it = decoding_.find(path);
  if (it == decoding_.end()) return;
  // The callbacks are taken out first, because erasing the entry destroys them.
  std::vector<Loaded> callbacks = std::move(it->second.callbacks);
  decoding_.erase(it);
  if (texture) {
    textures_[path] = texture;
  } else {
    log_.line("image could not be decoded: " + path);
  }
  for (Loaded& loaded : callbacks) ready_.emplace_back(std::move(loaded), texture);
}

void TextureCache::pump() {
  // First, so decodes handed over now reach their callbacks in this same call.
  decoder_.pump();
  // A callback may ask for more images: those wait for the next pump.
  std::vector<std::pair<Loaded, TexturePtr>> ready;
  ready.swap(ready_);
  for (auto& [loaded, texture] : ready) loaded(texture);
}

TexturePtr TextureCache::getTextureForKey(const std::string& key) const {
  auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::addTexture(const std::string& key, TexturePtr texture) {
  if (texture) textures_[key] = std::move(texture);
}

TextureCache::Freed TextureCache::removeUnusedTextures() {
  Freed freed;
  std::erase_if(textures_, [&freed](const auto& entry) {
    const TexturePtr& texture = entry.second;
    // A count of 1 is the map's own reference. A texture whose pixels were already dropped still
    // counts as freed but adds no bytes.
    if (texture.use_count() > 1) return false;
    ++freed.count;
    if (texture->holdsPixels()) freed.bytes += texture->pixelBytes();
    return true;
  });
  return freed;
}

TextureCache::Freed TextureCache::dropDecodedPixels() {
  Freed freed;
  for (auto& [key, texture] : textures_) {
    if (const std::size_t bytes = texture->dropPixels()) {
      ++freed.count;
      freed.bytes += bytes;
    }
  }
  return freed;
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
    // Four bytes per pixel, worked out from the size alone, whether or not the pixels are held
    // now.
    const std::size_t bytes = static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height()) * 4;
    totalBytes += bytes;
    // KB are rounded up: 100 x 50 pixels take 20000 bytes and show as 20 KB. The total is rounded
    // once from the byte sum, so two 400-byte images show 1 KB each and 1 KB together.
    text += fmt::format("\"{}\" holders={} {} x {} = {} KB\n", t.key(), texture->use_count() - 1, t.width(),
                        t.height(), (bytes + 1023) / 1024);
  }
  text += fmt::format("TextureCache: {} textures, {} KB", textures_.size(), (totalBytes + 1023) / 1024);
  return text;
}

}  // namespace felt
