/*
 * Plain 8-bit colour values that compare channel by channel and start as opaque white. There is no
 * conversion between the two types, so code going from three channels to four must supply the
 * alpha itself, as the layout reader does with 255.
 */
#pragma once

#include <cstdint>

namespace felt {

struct Color3B {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;

  constexpr Color3B() = default;
  constexpr Color3B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) : r(r_), g(g_), b(b_) {}
  friend constexpr bool operator==(Color3B x, Color3B y) { return x.r == y.r && x.g == y.g && x.b == y.b; }
};

struct Color4B {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;

  constexpr Color4B() = default;
  constexpr Color4B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
      : r(r_), g(g_), b(b_), a(a_) {}
  friend constexpr bool operator==(Color4B x, Color4B y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }
};

}  // namespace felt
