#pragma once

#include <memory>
#include <string>

#include "engine/widgets/layer_color.h"

namespace felt {

class UiContext;

// The blocking wait overlay: a dimming mask layer with the looping loading
// animation, named "CCLoadingTipsView" so the show and remove helpers find
// it. The text it is given is not displayed.
class CCLoadingTipsView : public LayerColor {
 public:
  using Ptr = std::shared_ptr<CCLoadingTipsView>;
  static constexpr float kGlobalZOrder = 100001;

  // Already added to the running scene (when there is one) at LOADING_TIPS.
  static Ptr create(UiContext& ui, const std::string& tipsText = "");
  explicit CCLoadingTipsView(UiContext& ui) : ui_(ui) {}

  // Shows the text in a descendant "Label_tips" when there is one.
  void setTipsText(const std::string& tipsText);
  void remove();

 private:
  UiContext& ui_;
};

// Creates the overlay unless the running scene already has one.
void showLoadingTips(UiContext& ui, const std::string& tipsText = "");
// Removes the running scene's overlay; nothing when there is none.
void removeLoadingTips(UiContext& ui);

}  // namespace felt
