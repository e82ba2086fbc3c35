#include "engine/cache/texture.h"

#include <SDL.h>

#include <atomic>

namespace felt {

namespace {

// Takes `surface`; nullptr when it cannot be converted.
SDL_Surface* toRgba(SDL_Surface* surface) {
  if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  return rgba;
}

SDL_Surface* transparent(int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  return s;
}

}  // namespace

std::shared_ptr<Texture> Texture::adopt(SDL_Surface* surface, std::string key) {
  if (!surface) return nullptr;
  if (surface->w > kMaxSide || surface->h > kMaxSide) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  SDL_Surface* rgba = toRgba(surface);
  if (!rgba) return nullptr;
  return std::shared_ptr<Texture>(new Texture(rgba, std::move(key)));
}

std::shared_ptr<Texture> Texture::blank(int width, int height, std::string key) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  return adopt(transparent(width, height), std::move(key));
}

Texture::Texture(SDL_Surface* surface, std::string key)
    : surface_(surface), width_(surface->w), height_(surface->h), key_(std::move(key)) {
  static std::atomic<std::uint64_t> next{1};
  id_ = next.fetch_add(1, std::memory_order_relaxed);
}

Texture::~Texture() {
  SDL_FreeSurface(surface_);
}

SDL_Surface* Texture::surface() const {
  if (surface_) return surface_;
  SDL_Surface* made = source_ ? toRgba(source_()) : nullptr;
  if (made && (made->w != width_ || made->h != height_)) {
    SDL_FreeSurface(made);
    made = nullptr;
  }
  // Callers draw from it at once: a hole is better than no picture at all.
  surface_ = made ? made : transparent(width_, height_);
  return surface_;
}

std::size_t Texture::dropPixels() const {
  if (!source_ || !surface_) return 0;
  SDL_FreeSurface(surface_);
  surface_ = nullptr;
  return pixelBytes();
}

}  // namespace felt
