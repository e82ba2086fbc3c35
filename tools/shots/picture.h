#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace felt::shots {

// An RGBA picture, 8 bits a channel, rows top to bottom.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  std::uint8_t* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// nullopt, with `error` set, for a file that is no readable PNG.
std::optional<Picture> readPng(const std::string& path, std::string& error);
bool writePng(const Picture& picture, const std::string& path);

}  // namespace felt::shots
