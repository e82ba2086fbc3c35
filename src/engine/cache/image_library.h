#pragma once

#include <SDL_image.h>

#include <string>

namespace felt {

// SDL_image, opened the first time an image other than a PNG is read or a
// JPEG written: it brings in the TIFF, WebP and JPEG libraries and theirs,
// which the shell's PNG images never need. Safe to ask from any thread.
struct ImageLibrary {
  decltype(&IMG_Load_RW) loadRw;
  decltype(&IMG_SaveJPG) saveJpg;

  // Loaded once per process; nullptr when the library or a call is missing
  // (why() says what).
  static const ImageLibrary* get();
  static const std::string& why();
};

}  // namespace felt
