/*
 * Loads and saves PNG files through libpng's simplified API, using packed 8-bit RGBA in both
 * directions.
 */
#include "shots/picture.h"

#include <png.h>

namespace felt::shots {

std::optional<Picture> readPng(const std::string& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return std::nullopt;
  }
  // Must be set between the two read calls: libpng converts the pixels to this format, and
  // PNG_IMAGE_SIZE depends on it, so a 10 by 4 image gets 10 * 4 * 4 = 160 bytes.
  image.format = PNG_FORMAT_RGBA;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  // Row stride 0 means rows without padding, which the indexing in Picture::at relies on.
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

bool writePng(const Picture& picture, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA;
  // libpng is given no buffer length, so rgba must already hold width * height * 4 bytes.
  return png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
}

}  // namespace felt::shots
