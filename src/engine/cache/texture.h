#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;

namespace felt {

// Decoded pixels of an image (or of a render target), RGBA, owned here.
class Texture : public std::enable_shared_from_this<Texture> {
 public:
  // Larger textures than this are refused rather than attempted: a hostile
  // size must not make the process allocate gigabytes.
  static constexpr int kMaxSide = 8192;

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

  // Never reused within a process, unlike the address: what GPU copies are
  // keyed by.
  std::uint64_t id() const { return id_; }
  // Bumped by whoever writes the pixels after creation, so GPU copies follow.
  std::uint64_t version() const { return version_; }
  void markChanged() { ++version_; }
  // Images nobody draws into (decoded ones, label lines) may share a GPU
  // atlas page with others, so drawings of different images batch.
  bool packable() const { return packable_; }
  void setPackable() { packable_ = true; }

 private:
  Texture(SDL_Surface* surface, std::string key);
  SDL_Surface* surface_;
  std::string key_;
  std::uint64_t id_;
  std::uint64_t version_ = 0;
  bool packable_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace felt
