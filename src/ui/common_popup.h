#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/button.h"
#include "engine/widgets/label.h"
#include "engine/widgets/layer_color.h"

namespace felt {

class UiContext;

// One button slot of a popup. The popup closes after the click unless
// `clickRemoveSelf` is exactly false.
struct PopupButtonConfig {
  std::optional<std::string> bgColor;
  std::optional<std::string> btnText;
  std::function<void()> callback;
  std::optional<bool> clickRemoveSelf;
};

// The arguments of CommonPopup::create, in their published order. A slot
// without a configuration has no button; the script binding maps a slot or a
// scroll text of the wrong kind to "absent".
struct CommonPopupArgs {
  std::optional<std::string> titlePath;
  std::string textStr;
  TextHAlignment textAlign = TextHAlignment::CENTER;
  int fontSize = 24;
  std::optional<PopupButtonConfig> btnLeftConfig;
  std::optional<PopupButtonConfig> btnRightConfig;
  std::optional<PopupButtonConfig> btnMiddleConfig;
  bool clickBlankClosed = false;
  std::optional<std::string> scrollText;
  bool isLittlePop = false;
  std::optional<int> m_opacity;
};

// The standard modal notice: an invisible, touch-swallowing root with a
// dimming layer and a panel from "rcommon/newPopup/popupMiddleNew.csb" (or
// the little variant). Only the first popup open dims the screen.
class CommonPopup : public LayerColor {
 public:
  using Ptr = std::shared_ptr<CommonPopup>;

  struct TitleID {
    static constexpr const char* changePwd = "Common/popup/tiltle_img_CPP.png";
    static constexpr const char* exitLobby = "Common/popup/tiltle_img_ETL.png";
    static constexpr const char* loginPanel = "Common/popup/tiltle_img_LgP.png";
    static constexpr const char* registerPanel = "Common/popup/tiltle_img_RAP.png";
    static constexpr const char* notice = "Common/popup/tiltle_img_Not.png";
    static constexpr const char* drop = "Common/popup/tiltle_img_Dro.png";
    static constexpr const char* ServiceUpdateNotice = "Common/popup/tiltle_img_Sun.png";
    static constexpr const char* playNow = "Common/popup/tiltle_img_PN.png";
  };
  struct ColorID {
    static constexpr const char* yellow = "yellow";
    static constexpr const char* green = "green";
    static constexpr const char* purple = "purple";
  };

  // Builds the popup and adds it to the running scene (when there is one)
  // at CommonZOrder::TIPS_VIEW.
  static Ptr create(UiContext& ui, CommonPopupArgs args);
  // Popups of this class created and not yet gone from the scene graph.
  static int retainCount(const UiContext& ui);

  Button* getCloseBtn() const { return closeBtn_; }
  // The node-event handler: "exit" lowers retainCount (once per popup).
  void onNodeEvent(const std::string& event) {
    if (event == "exit") onExit();
  }
  // The dimming layer under the panel.
  LayerColor* getDimLayer() const { return dim_.get(); }
  Node* getPanel() const { return panel_.get(); }

  enum class Kind { Common, Game };
  CommonPopup(UiContext& ui, Kind kind);

 protected:
  static Ptr build(UiContext& ui, Ptr popup, CommonPopupArgs args);
  void onExit() override;

 private:
  int& counter() const;
  // `how` goes to the trace: "close button", "outside touch" or a button slot.
  void close(const char* how);
  void traceClosed(const char* how);
  void setUpButton(const char* slot, const char* defaultColor, const PopupButtonConfig& config);

  UiContext& ui_;
  Kind kind_;
  bool counted_ = false;
  bool closeTraced_ = false;
  LayerColor::Ptr dim_;
  Node::Ptr panel_;
  Button* closeBtn_ = nullptr;
};

// The same popup for game tables: its own count, its own button images and a
// dimming layer that is always winSize wide.
class GameCommonPopup : public CommonPopup {
 public:
  using Ptr = std::shared_ptr<GameCommonPopup>;
  static Ptr create(UiContext& ui, CommonPopupArgs args);
  static int retainCount(const UiContext& ui);
  explicit GameCommonPopup(UiContext& ui) : CommonPopup(ui, Kind::Game) {}
};

// Shows a CommonPopup `time` seconds from now; its close button is shown
// only when `isShowClose` is true.
void delayCommonPopup(UiContext& ui, float time, bool isShowClose, CommonPopupArgs args);

// The sign-up terms in a popup with one purple "OK" button.
CommonPopup::Ptr popupAgreementView(UiContext& ui);

}  // namespace felt
