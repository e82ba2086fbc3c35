#pragma once

namespace felt {

enum class BlendFactor { Zero, One, SrcAlpha, OneMinusSrcAlpha, DstAlpha, OneMinusDstAlpha };

// How a drawn pixel combines with the one below: out = src*src + dst*dst,
// per channel, alpha included. Pixels are straight (not premultiplied).
struct BlendFunc {
  BlendFactor src = BlendFactor::SrcAlpha;
  BlendFactor dst = BlendFactor::OneMinusSrcAlpha;

  friend constexpr bool operator==(BlendFunc a, BlendFunc b) { return a.src == b.src && a.dst == b.dst; }
};

inline constexpr BlendFunc kBlendAlpha{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc kBlendAdditive{BlendFactor::SrcAlpha, BlendFactor::One};
inline constexpr BlendFunc kBlendDisable{BlendFactor::One, BlendFactor::Zero};

}  // namespace felt
