#pragma once

namespace felt {

class Scene;
class UiContext;

// The kit's demo on `scene`, which must be the running scene: a notice popup
// and a toast at once, the keypad half a second later (its entries shown as
// toasts), the loading overlay from 1 s to 2.5 s. Every view leaves its line
// in the run trace. False, with one log line, when `scene` is not running.
bool buildUiDemo(UiContext& ui, Scene& scene);

}  // namespace felt
