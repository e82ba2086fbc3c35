#pragma once

#include <string>
#include <vector>

#include "engine/cache/texture.h"

namespace felt {

// The image in `bytes` as a packable texture keyed `key`; nullptr when it
// cannot be decoded. PNGs (the shell's own images) are read by libpng,
// which the font library has loaded anyway; other formats by the image
// library, opened when first needed. The texture keeps the bytes, so its
// pixels can be dropped and decoded again. Safe on any thread.
TexturePtr decodeImage(const std::vector<unsigned char>& bytes, const std::string& key);

// Writes a texture's pixels as a PNG file; false with the reason in `why`.
bool writePng(const Texture& texture, const std::string& path, std::string* why = nullptr);
// The same as a JPEG of the given quality (1..100); alpha is dropped.
bool writeJpeg(const Texture& texture, const std::string& path, int quality, std::string* why = nullptr);

}  // namespace felt
