#pragma once

#include <functional>

#include "app/shell.h"
#include "engine/scene.h"

namespace felt {

// The application object: prepares the run (random seed, search paths,
// lifecycle relay, screen) and shows the first scene.
class MyApp {
 public:
  using SceneFactory = std::function<Scene::Ptr()>;

  // Appended in this order behind whatever is there; writable entries first,
  // so downloaded files shadow shipped ones.
  static constexpr const char* kSearchPathSuffixes[] = {"", "src_et/", "src/", "res/sd/", "res/"};

  // `firstScene` makes the scene that run() shows.
  MyApp(Shell& shell, SceneFactory firstScene);

  void run();
  void onEnterBackground();
  void onEnterForeground();

 private:
  Shell& shell_;
  SceneFactory firstScene_;
};

}  // namespace felt
