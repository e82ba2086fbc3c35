#pragma once

#include <functional>
#include <optional>

#include "engine/touch_listener.h"
#include "engine/widgets/layer_color.h"

namespace felt {

class UiContext;

// A black, screen-sized layer that claims every touch, so nothing below it
// responds. `opacity` defaults to gt's MASK_LAYER_OPACITY; `callback` hears
// each touch began with the layer.
LayerColor::Ptr createMaskLayer(UiContext& ui, std::optional<int> opacity = std::nullopt,
                                std::function<void(LayerColor&)> callback = {});
// Makes `layer` (a view derived from LayerColor) a mask layer of alpha
// `opacity`; the views that stand on a mask layer are built with it.
void initMaskLayer(UiContext& ui, LayerColor& layer, int opacity,
                   std::function<void(LayerColor&)> callback = {});
// Detaches the node; nothing for null.
void closeMaskLayer(Node* obj);

// The swallowing listener the mask layer uses, for views that build their
// own layer: claims every touch and tells `began`, then `ended`.
TouchListener::Ptr addSwallowingListener(Node& node, std::function<void(const Touch&)> began,
                                         std::function<void(const Touch&)> ended = {});

}  // namespace felt
