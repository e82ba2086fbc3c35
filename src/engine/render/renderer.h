#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/line_sink.h"
#include "engine/cache/texture.h"
#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/render/drawable.h"

namespace felt {

// Paints a node tree in the engine's draw order with software rendering.
// The root's parent space is the canvas space (a scene at the origin fills a
// canvas of the window's size). Keeps its scratch buffers between frames.
class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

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
    int region = 0;       // index into regions_ the node is drawn within
    int childRegion = 0;  // the one its descendants are drawn within
  };
  // Draws `root`'s subtree as if its parent's space were mapped by `base`.
  void drawSubtree(Canvas& canvas, Node& root, const AffineTransform& base);
  const Placement& placementOf(Node* node, Node* root);
  int addRegion(const ClipRegion& region);
  int stencilRegion(const StencilSource::Stencil& stencil, const AffineTransform& world, int parent);
  std::vector<std::uint8_t>& nextMask(std::size_t bytes);

  Canvas* canvas_ = nullptr;
  AffineTransform base_;
  std::vector<Node*> order_;
  std::unordered_map<const Node*, Placement> placements_;
  std::vector<ClipRegion> regions_;  // [0]: the canvas's region when the frame began
  std::vector<std::vector<std::uint8_t>> masks_;
  std::size_t masksUsed_ = 0;
  TexturePtr coverage_;               // where stencils are drawn, kept transparent between uses
  std::unique_ptr<Renderer> nested_;  // draws stencils (which may hold clipping nodes themselves)
};

}  // namespace felt
