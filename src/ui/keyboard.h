#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/layer_color.h"

namespace felt {

class UiContext;

// The client's numeric keypad on an invisible, touch-swallowing layer. It
// reports every change of the digits to its owner and closes itself when the
// limit is reached or on a touch outside its panel; closing reports once
// more with `closing` true.
class Keyboard : public LayerColor {
 public:
  using Ptr = std::shared_ptr<Keyboard>;
  using Callback = std::function<void(const std::string& numberStr, bool closing)>;

  // Not yet added to the scene graph. Without `limitedLenth` digits are
  // taken silently and only the closing is reported.
  static Ptr create(UiContext& ui, std::optional<int> limitedLenth, Callback callback,
                    std::optional<std::string> inputStr = std::nullopt);
  Keyboard(UiContext& ui, std::optional<int> limitedLenth, Callback callback, std::string inputStr);

  // Starts a new entry when the current one is complete.
  void clearFullStr();
  // Reports the digits and closes once the limit is reached.
  void checkFinish();
  // Reports the digits with the closing flag and detaches; later calls do
  // nothing, so an entry is never reported closed twice.
  void removeSelf();

  const std::string& numberStr() const { return numberStr_; }
  std::optional<int> limitedLenth() const { return limitedLenth_; }
  Node* getPanel() const { return panel_.get(); }

 protected:
  // The owner's callback may hold the keypad (a script closure does): it is
  // dropped with the keypad's clean-up so neither keeps the other alive.
  void onCleanup() override { callback_ = {}; }

 private:
  void build();
  void pressDigit(char digit);
  void pressDelete();

  UiContext& ui_;
  std::optional<int> limitedLenth_;
  Callback callback_;
  std::string numberStr_;
  Node::Ptr panel_;
  bool closed_ = false;
};

// Local z-order of the keypad: above every other local order the client uses.
inline constexpr int kKeyboardZOrder = 2147483647;

// Creates the keypad and adds it to `root` or, without one, to the running
// scene at kKeyboardZOrder.
Keyboard::Ptr showKeyboard(UiContext& ui, std::optional<int> limitedLenth, Keyboard::Callback callback,
                           std::optional<std::string> inputStr = std::nullopt, Node* root = nullptr);

}  // namespace felt
