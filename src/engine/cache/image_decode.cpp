#include "engine/cache/image_decode.h"

#include <SDL.h>
#include <SDL_image.h>

namespace felt {

TexturePtr decodeImage(const std::vector<unsigned char>& bytes, const std::string& key) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
  TexturePtr texture = Texture::adopt(surface, key);
  if (texture) texture->setPackable();
  return texture;
}

}  // namespace felt
