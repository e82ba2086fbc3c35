#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/render/renderer.h"
#include "engine/widgets/label.h"
#include "pixel_probe.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::WidgetsFixture;

constexpr int kWidth = 720, kHeight = 160;
const char* const kText = "Felt 1,234 Wg";

// The brightness of the white text inside the box around its lit pixels.
struct Ink {
  int width = 0, height = 0;
  std::vector<int> value;
  int at(int x, int y) const { return value[static_cast<std::size_t>(y * width + x)]; }
};

Ink inkOf(const Texture& picture) {
  int x0 = picture.width(), y0 = picture.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (test::pixelAt(picture, x, y).r > 0) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  Ink ink{x1 - x0 + 1, y1 - y0 + 1, {}};
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) ink.value.push_back(test::pixelAt(picture, x, y).r);
  return ink;
}

// Each pixel of `small` made `factor` pixels wide and high.
Ink blownUp(const Ink& small, int factor) {
  Ink big{small.width * factor, small.height * factor, {}};
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x) big.value.push_back(small.at(x / factor, y / factor));
  return big;
}

// Mean brightness difference over the overlap, both aligned at their lower left.
double meanDifference(const Ink& a, const Ink& b) {
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sum += std::abs(a.at(x, y) - b.at(x, y));
  return sum / (w * h);
}

Ink drawn(WidgetsFixture& f, int fontSize, float scale) {
  Node::Ptr root = Node::create();
  Node::Ptr zoom = Node::create();
  zoom->setScale(scale);
  zoom->setPosition(Vec2(12, 12));
  root->addChild(zoom);
  Label::Ptr label = Label::create(f.assets, kText, fontSize);
  label->setAnchorPoint(Vec2(0, 0));
  zoom->addChild(label);
  Renderer renderer;
  TexturePtr picture = renderer.renderToTexture(*root, kWidth, kHeight);
  return inkOf(*picture);
}

TEST(LabelDensity, ALabelOnThreePixelsAPointDrawsItsGlyphsAtThosePixels) {
  WidgetsFixture f;
  const Ink atThree = drawn(f, 20, 3);
  const Ink madeLarge = drawn(f, 60, 1);
  const Ink scaledUp = blownUp(drawn(f, 20, 1), 3);

  // As large as the text made at three times the size, and as crisp.
  EXPECT_NEAR(atThree.width, madeLarge.width, 2);
  EXPECT_NEAR(atThree.height, madeLarge.height, 2);
  const double sharp = meanDifference(atThree, madeLarge);
  const double blurred = meanDifference(scaledUp, madeLarge);
  // Text made at its points and scaled up parts from it by far more.
  EXPECT_LT(sharp, 1) << "scaled up: " << blurred;
  EXPECT_GT(blurred, 10 * std::max(sharp, 1.0));
  EXPECT_TRUE(f.log.lines.empty());
}

}  // namespace
}  // namespace felt
