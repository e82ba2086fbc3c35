#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/line_sink.h"
#include "engine/cache/texture.h"
#include "engine/node.h"
#include "engine/render/canvas.h"

namespace felt {

// Paints a node tree in the engine's draw order with software rendering.
// The root's parent space is the canvas space (a scene at the origin fills a
// canvas of the window's size). Keeps its scratch buffers between frames.
class Renderer {
 public:
  void drawTree(Canvas& canvas, Node& root);

  // A new texture of the given pixel size cleared to `background` with the
  // tree drawn on it; nullptr for a size that cannot be allocated.
  TexturePtr renderToTexture(Node& root, int width, int height, Color4B background = {0, 0, 0, 255});
  // Renders and writes a PNG; false, with one log line, when either fails.
  bool saveScreenshot(Node& root, Size size, const std::string& path, LineSink& log);

  // Writes a texture as PNG.
  static bool savePNG(const Texture& texture, const std::string& path);

 private:
  struct Placement {
    AffineTransform world;
    bool clipped = false;
    Rect clip;  // world rectangle the node is drawn within
    bool childClipped = false;
    Rect childClip;
  };
  const Placement& placementOf(Node* node, Node* root);

  std::vector<Node*> order_;
  std::unordered_map<const Node*, Placement> placements_;
};

}  // namespace felt
