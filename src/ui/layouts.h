#pragma once

#include <string>

#include "engine/layout/layout_reader.h"

namespace felt {

class UiContext;

// The root of a layout file; with `isScale` it takes gt's scaleFactor (left
// as it is while no module has set one). Null when the file cannot be loaded
// (the reader logs why).
Node::Ptr createCSNode(UiContext& ui, const std::string& csbFileName, bool isScale = false);
// The root and its timeline, the timeline already running on the root. The
// timeline is null for a file without one.
CSLayout createCSAnimation(UiContext& ui, const std::string& csbFileName, bool isScale = false);

}  // namespace felt
