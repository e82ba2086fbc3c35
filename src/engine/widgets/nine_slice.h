#pragma once

#include "engine/cache/sprite_frame.h"
#include "engine/color.h"
#include "engine/geometry.h"
#include "engine/render/blend.h"
#include "engine/render/canvas.h"

namespace felt {

// Draws `frame` over (0,0,size) in nine slices: the corners keep their pixel
// size, the edges stretch along one axis, the centre along both. `capInsets`
// is the centre's rectangle in frame pixels (x, y from the frame's top-left);
// an empty one takes the middle third.
void drawNineSlice(Canvas& canvas, const AffineTransform& world, const SpriteFrame& frame,
                   const Rect& capInsets, Size size, std::uint8_t opacity, Color3B tint,
                   BlendFunc blend = kBlendAlpha);

}  // namespace felt
