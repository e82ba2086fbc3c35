#pragma once

#include <string>

#include "app/shell.h"
#include "engine/render/renderer.h"

namespace felt {

// Saves a PNG of the running scene into a folder: once a scene has drawn its
// first frames after becoming the running one, and once at the end of the
// run. Each file is traced as kind "screenshot".
class Screenshots {
 public:
  Screenshots(Shell& shell, std::string folder);
  // False when the folder could not be made or written to.
  bool writable() const { return writable_; }

  // Called after every frame.
  void afterFrame();
  void finish();

 private:
  void save(const std::string& why);

  Shell& shell_;
  std::string folder_;
  Renderer renderer_;
  const Scene* lastScene_ = nullptr;
  int framesOnScene_ = 0;
  int count_ = 0;
  bool writable_ = false;
};

}  // namespace felt
