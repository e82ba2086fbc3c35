/*
 * Stages a short tour of the UI kit: a popup and a toast go up straight away, and three one-shot
 * timers bring the rest.
 */
#include "ui/ui_demo.h"

#include "ui/common_popup.h"
#include "ui/keyboard.h"
#include "ui/loading_tips_view.h"
#include "ui/toast.h"
#include "ui/ui_context.h"

namespace felt {

bool buildUiDemo(UiContext& ui, Scene& scene) {
  // Messageage takes no scene and draws on the one the director is running, so with another scene
  // running the toast would land there.
  if (ui.runningScene() != &scene) {
    ui.log.line("ui demo: the scene is not running");
    return false;
  }
  // The timers and the keypad callback hold this pointer, so the context must outlive them all.
  UiContext* context = &ui;

  CommonPopupArgs args;
  args.titlePath = CommonPopup::TitleID::notice;
  args.textStr = "Welcome to the table. Popups, toasts, the keypad and the loading overlay are shown here.";
  args.btnLeftConfig = PopupButtonConfig{CommonPopup::ColorID::yellow, "OK", {}, {}};
  args.btnRightConfig = PopupButtonConfig{CommonPopup::ColorID::green, "Later", {}, {}};
  CommonPopup::create(ui, args);
  Messageage(ui, "Balance updated");

  Scheduler& scheduler = ui.scheduler();
  scheduler.scheduleOnce(
      [context](float) {
        showKeyboard(*context, 6, [context](const std::string& digits, bool closing) {
          if (closing && !digits.empty()) Messageage(*context, "Amount entered");
        });
      },
      0.5f);
  scheduler.scheduleOnce([context](float) { showLoadingTips(*context, "Loading"); }, 1.0f);
  scheduler.scheduleOnce([context](float) { removeLoadingTips(*context); }, 2.5f);
  return true;
}

}  // namespace felt
