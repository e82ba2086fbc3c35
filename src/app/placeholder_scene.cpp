/*
 * Makes an otherwise unconfigured scene whose class name is "PlaceholderScene".
 */
#include "app/placeholder_scene.h"

namespace felt {

Scene::Ptr createPlaceholderScene() {
  return Scene::create("PlaceholderScene");
}

}  // namespace felt
