/*
 * Turns a LayerColor into a black layer that blocks touches. createMaskLayer allocates one and
 * hands it to initMaskLayer, which sets colour, alpha and size and then attaches the listener from
 * addSwallowingListener.
 */
#include "ui/mask_layer.h"

#include <algorithm>

#include "engine/touch_listener.h"
#include "ui/ui_context.h"

namespace felt {

TouchListener::Ptr addSwallowingListener(Node& node, std::function<void(const Touch&)> began,
                                         std::function<void(const Touch&)> ended) {
  auto listener = TouchListener::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [began = std::move(began)](const Touch& touch) {
    if (began) began(touch);
    // Returning true claims the touch even without a began handler; a false here would let it pass
    // on to the nodes below.
    return true;
  };
  if (ended) listener->onTouchEnded = std::move(ended);
  node.addTouchListener(listener);
  return listener;
}

void initMaskLayer(UiContext& ui, LayerColor& layer, int opacity, std::function<void(LayerColor&)> callback) {
  layer.setColor(Color3B(0, 0, 0));
  // Clamped before the narrowing cast, which would otherwise wrap 300 round to 44.
  layer.setOpacity(static_cast<std::uint8_t>(std::clamp(opacity, 0, 255)));
  layer.setContentSize(ui.screenSize());
  LayerColor* self = &layer;
  addSwallowingListener(layer, [self, callback = std::move(callback)](const Touch&) {
    if (callback) callback(*self);
  });
}

LayerColor::Ptr createMaskLayer(UiContext& ui, std::optional<int> opacity,
                                std::function<void(LayerColor&)> callback) {
  auto layer = std::make_shared<LayerColor>();
  initMaskLayer(ui, *layer, opacity.value_or(ui.gt.MASK_LAYER_OPACITY), std::move(callback));
  return layer;
}

void closeMaskLayer(Node* obj) {
  if (obj) obj->removeFromParent(true);
}

}  // namespace felt
