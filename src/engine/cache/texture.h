#pragma once

#include <memory>
#include <string>

struct SDL_Surface;

namespace felt {

// Decoded pixels of an image (or of a render target), RGBA, owned here.
class Texture {
 public:
  // Takes ownership of `surface`, converting it to 32-bit RGBA; nullptr for a
  // null or unconvertible surface.
  static std::shared_ptr<Texture> adopt(SDL_Surface* surface, std::string key);
  // A blank (transparent) texture of the given pixel size; nullptr for a
  // size that is not positive or too large to allocate.
  static std::shared_ptr<Texture> blank(int width, int height, std::string key);

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const;
  int height() const;
  SDL_Surface* surface() const { return surface_; }
  // The name it was loaded by (the path asked for, or a render target's key).
  const std::string& key() const { return key_; }

 private:
  Texture(SDL_Surface* surface, std::string key) : surface_(surface), key_(std::move(key)) {}
  SDL_Surface* surface_;
  std::string key_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace felt
