#pragma once

#include <string>
#include <vector>

#include "engine/cache/texture.h"

namespace felt {

// The image in `bytes` (PNG, JPEG or another format the image library reads)
// as a packable texture keyed `key`; nullptr when it cannot be decoded.
// Safe on any thread.
TexturePtr decodeImage(const std::vector<unsigned char>& bytes, const std::string& key);

}  // namespace felt
