#pragma once

#include <string>

#include "engine/cache/assets.h"
#include "engine/layout/action_timeline.h"
#include "engine/node.h"

namespace felt {

// A loaded layout: its root node and, when the file has one, its timeline.
struct CSLayout {
  Node::Ptr root;
  ActionTimeline::Ptr timeline;
};

// Builds node trees from the shell's layout files (JSON, see
// docs/layout-format.md), found through the file search paths. A missing
// file, text that is not JSON, or a field of the wrong type gives an empty
// result and one log line naming the file and the fault.
class LayoutReader {
 public:
  explicit LayoutReader(Assets& assets) : assets_(assets) {}

  Node::Ptr createNode(const std::string& path) { return load(path).root; }
  CSLayout load(const std::string& path);
  // The same from JSON text; `name` is used in log lines.
  CSLayout loadFromText(const std::string& text, const std::string& name);
  // Starts decoding the image files the layout names off the loop thread, so
  // a scene built from it later does not decode them in its frame. Says
  // nothing about a bad file: loading it does.
  void preloadImages(const std::string& path);

 private:
  Assets& assets_;
};

}  // namespace felt
