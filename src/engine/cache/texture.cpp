/*
 * Wraps an SDL surface in a texture that owns and finally frees it. adopt() refuses null or
 * oversized surfaces and converts the rest to RGBA32, and blank() passes its cleared surface
 * through it too.
 */
#include "engine/cache/texture.h"

#include <SDL.h>

#include <atomic>

namespace felt {

std::shared_ptr<Texture> Texture::adopt(SDL_Surface* surface, std::string key) {
  if (!surface) return nullptr;
  if (surface->w > kMaxSide || surface->h > kMaxSide) {
    // The surface belongs to adopt() from the call on, so a refusal frees it and the caller must
    // not.
    SDL_FreeSurface(surface);
    return nullptr;
  }
  SDL_Surface* rgba = surface;
  if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    // Conversion makes a new surface, so the old one goes whether or not that worked.
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;
  }
  return std::shared_ptr<Texture>(new Texture(rgba, std::move(key)));
}

std::shared_ptr<Texture> Texture::blank(int width, int height, std::string key) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  return adopt(s, std::move(key));
}

Texture::Texture(SDL_Surface* surface, std::string key) : surface_(surface), key_(std::move(key)) {
  static std::atomic<std::uint64_t> next{1};
  // Relaxed order is enough: ids only have to differ between threads, and no other data depends on
  // the counter.
  id_ = next.fetch_add(1, std::memory_order_relaxed);
}

Texture::~Texture() {
  SDL_FreeSurface(surface_);
}

int Texture::width() const {
  return surface_->w;
}
int Texture::height() const {
  return surface_->h;
}

}  // namespace felt
