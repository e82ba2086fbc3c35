/*
 * Opens SDL_image at run time and looks up the two calls the engine uses. One static holds either
 * both function pointers or the reason for failure, so a failed attempt is not repeated.
 */
#include "engine/cache/image_library.h"

#include <dlfcn.h>

#include <optional>

namespace felt {

namespace {

constexpr const char* kLibrary = "libSDL2_image-2.0.so.0";

struct Opened {
  std::optional<ImageLibrary> library;
  std::string why;
};

Opened open() {
  // Kept open for the process: surfaces it made may outlive any user.
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    // dlerror() may return null, which must not reach the std::string.
    return {std::nullopt, error ? error : kLibrary};
  }
  ImageLibrary library{reinterpret_cast<decltype(&IMG_Load_RW)>(dlsym(handle, "IMG_Load_RW")),
                       reinterpret_cast<decltype(&IMG_SaveJPG)>(dlsym(handle, "IMG_SaveJPG"))};
  if (!library.loadRw || !library.saveJpg) return {std::nullopt, std::string(kLibrary) + " lacks a call"};
  return {library, ""};
}

const Opened& opened() {
  // C++ runs this initialiser once, even when several threads arrive together; the others wait for
  // it.
  static const Opened once = open();
  return once;
}

}  // namespace

const ImageLibrary* ImageLibrary::get() {
  return opened().library ? &*opened().library : nullptr;
}

const std::string& ImageLibrary::why() {
  return opened().why;
}

}  // namespace felt
