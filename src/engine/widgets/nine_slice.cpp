/*
 * Cuts a frame into a three by three grid and draws each cell at its place in the target box. The
 * source grid comes from the cap insets in pixels from the top, the destination grid from the same
 * borders in points from the bottom, so row 0 is the top row in both.
 */
#include "engine/widgets/nine_slice.h"

#include <SDL.h>

#include <algorithm>

#include "engine/render/pixel_math.h"

namespace felt {

void drawNineSlice(Canvas& canvas, const AffineTransform& world, const SpriteFrame& frame,
                   const Rect& capInsets, Size size, std::uint8_t opacity, Color3B tint, BlendFunc blend) {
  const PixelRect& r = frame.rect;
  int cx = clampToInt(capInsets.origin.x), cy = clampToInt(capInsets.origin.y);
  int cw = clampToInt(capInsets.size.width), ch = clampToInt(capInsets.size.height);
  // Insets that are empty or reach outside the frame fall back to thirds; the centre takes the
  // remainder, so a width of 10 splits into 3, 4 and 3.
  if (cw <= 0 || ch <= 0 || cx < 0 || cy < 0 || cx + cw > r.w || cy + ch > r.h) {
    cx = r.w / 3, cy = r.h / 3, cw = r.w - 2 * cx, ch = r.h - 2 * cy;
  }
  // Source columns and rows (pixels, top-down).
  const int sx[4] = {0, cx, cx + cw, r.w};
  const int sy[4] = {0, cy, cy + ch, r.h};
  // Destination columns and rows (points, bottom-up); borders shrink
  // proportionally when the box is smaller than both of them.
  float left = static_cast<float>(cx), right = static_cast<float>(r.w - cx - cw);
  float top = static_cast<float>(cy), bottom = static_cast<float>(r.h - cy - ch);
  // Borders of 10 and 30 in a box 20 wide get k = 0.5 and become 5 and 15, leaving the centre no
  // width.
  if (left + right > size.width && left + right > 0) {
    float k = size.width / (left + right);
    left *= k, right *= k;
  }
  if (top + bottom > size.height && top + bottom > 0) {
    float k = size.height / (top + bottom);
    top *= k, bottom *= k;
  }
  const float dx[4] = {0, left, size.width - right, size.width};
  const float dy[4] = {size.height, size.height - top, bottom, 0};  // matches sy rows
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      PixelRect src{r.x + sx[col], r.y + sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      Rect dst{dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]};
      // Zero borders and squeezed-out centres end here.
      if (src.w <= 0 || src.h <= 0 || dst.size.width <= 0 || dst.size.height <= 0) continue;
      canvas.drawImage(world, *frame.texture, src, dst, opacity, tint, blend);
    }
  }
}

}  // namespace felt
