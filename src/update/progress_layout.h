#pragma once

#include "engine/scene.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/text.h"
#include "ui/ui_context.h"

namespace felt {

// The progress layout ("rloading/update.csb") sized to the screen and centred
// on `scene`, with its bar and percentage label; either is null when the
// layout is missing or lacks it.
struct ProgressLayout {
  static constexpr const char* kLayout = "rloading/update.csb";

  LoadingBar* bar = nullptr;
  Text* label = nullptr;
};

ProgressLayout addProgressLayout(UiContext& ui, Scene& scene);

}  // namespace felt
