#include "engine/cache/image_decode.h"

#include <SDL.h>
#include <png.h>

#include <cstring>

#include "engine/cache/image_library.h"

namespace felt {

namespace {

bool isPng(const std::vector<unsigned char>& bytes) {
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The size is tested first so that memcmp does not read past a short buffer.
  return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

SDL_Surface* readPng(const std::vector<unsigned char>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
  // Makes libpng convert other PNG kinds, such as palette or grey, to 8-bit R, G, B, A bytes, the
  // same layout as the RGBA32 surface below.
  image.format = PNG_FORMAT_RGBA;
  // A hostile header must not make the process allocate gigabytes; the
  // texture's own limit then refuses sizes above it.
  if (image.width > static_cast<png_uint_32>(Texture::kMaxSide) ||
      image.height > static_cast<png_uint_32>(Texture::kMaxSide)) {
    // After a successful begin the image holds decoder state, so leaving before the finish has to
    // free it.
    png_image_free(&image);
    return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(image.width), static_cast<int>(image.height), 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    png_image_free(&image);
    return nullptr;
  }
  // The surface's pitch serves as the row stride because SDL may pad rows; with one-byte
  // components both count bytes.
  if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
    png_image_free(&image);
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

SDL_Surface* readWithImageLibrary(const std::vector<unsigned char>& bytes) {
  const ImageLibrary* library = ImageLibrary::get();
  if (!library) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 tells the loader to close `rw` itself, even when loading fails.
  return rw ? library->loadRw(rw, 1) : nullptr;
}

SDL_Surface* readImage(const std::vector<unsigned char>& bytes) {
  return isPng(bytes) ? readPng(bytes) : readWithImageLibrary(bytes);
}

void tell(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

}  // namespace

TexturePtr decodeImage(const std::vector<unsigned char>& bytes, const std::string& key) {
  TexturePtr texture = Texture::adopt(readImage(bytes), key);
  if (!texture) return nullptr;
  texture->setPackable();
  // The file's bytes are far smaller than its pixels: kept, the pixels can
  // go once the GPU holds them (and be decoded again after a lost context).
  auto encoded = std::make_shared<const std::vector<unsigned char>>(bytes);
  texture->setSource([encoded] { return readImage(*encoded); });
  return texture;
}

bool writePng(const Texture& texture, const std::string& path, std::string* why) {
  SDL_Surface* s = texture.surface();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s->w);
  image.height = static_cast<png_uint_32>(s->h);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, path.c_str(), 0, s->pixels, s->pitch, nullptr)) return true;
  tell(why, image.message[0] ? image.message : "cannot write the file");
  return false;
}

bool writeJpeg(const Texture& texture, const std::string& path, int quality, std::string* why) {
  const ImageLibrary* library = ImageLibrary::get();
  if (!library) {
    tell(why, ImageLibrary::why());
    return false;
  }
  // saveJpg returns 0 on success.
  if (library->saveJpg(texture.surface(), path.c_str(), quality) == 0) return true;
  tell(why, SDL_GetError());
  return false;
}

}  // namespace felt
