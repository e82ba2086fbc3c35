#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct SDL_Surface;

namespace felt {

// Decoded pixels of an image (or of a render target), RGBA, owned here. A
// texture that knows how to make its pixels again (a decoded image keeps its
// file's bytes) may drop them once the GPU holds a copy; they are made again
// when next asked for.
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

  int width() const { return width_; }
  int height() const { return height_; }
  // The pixels, made again from the source when they were dropped (a
  // transparent picture of the same size, should that fail).
  SDL_Surface* surface() const;
  // How to make the pixels again: a surface of the same size, or nullptr.
  using Source = std::function<SDL_Surface*()>;
  void setSource(Source source) { source_ = std::move(source); }
  bool hasSource() const { return static_cast<bool>(source_); }
  bool holdsPixels() const { return surface_ != nullptr; }
  // Frees the pixels when they can be made again; the bytes freed.
  std::size_t dropPixels() const;
  std::size_t pixelBytes() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
  }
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
  // Dropped and made again behind a const texture: the pixels are the same.
  mutable SDL_Surface* surface_;
  int width_, height_;
  Source source_;
  std::string key_;
  std::uint64_t id_;
  std::uint64_t version_ = 0;
  bool packable_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace felt
