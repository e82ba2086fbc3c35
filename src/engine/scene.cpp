/*
 * Creates scenes under shared ownership, each keeping the given class name.
 */
#include "engine/scene.h"

namespace felt {

Scene::Ptr Scene::create(std::string className) {
  return std::make_shared<Scene>(std::move(className));
}

Scene::Scene(std::string className) : className_(std::move(className)) {}

}  // namespace felt
