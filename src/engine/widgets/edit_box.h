#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/drawable.h"
#include "engine/text_input.h"
#include "engine/widgets/image_slot.h"
#include "engine/widgets/label.h"
#include "engine/widgets/widget.h"

namespace felt {

// A single-line text entry in the style of a phone's native edit box. A tap
// on it starts editing ("began"); typed text arrives through insertText and
// deleteBackward ("changed" after each change); the return key or a tap
// outside ends editing ("ended", then "return"); leaving the scene ends it
// without a word. While it edits, the box is its director's text input
// target, which the desktop window types into; tests drive the same calls.
class EditBox : public Widget, public Drawable, public TextInputTarget {
 public:
  using Ptr = std::shared_ptr<EditBox>;
  using Handler = std::function<void(const std::string& event, EditBox* sender)>;
  enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };
  enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
  enum class InputFlag {
    PASSWORD,
    SENSITIVE,
    INITIAL_CAPS_WORD,
    INITIAL_CAPS_SENTENCE,
    INITIAL_CAPS_ALL_CHARACTERS
  };

  explicit EditBox(Assets& assets);
  ~EditBox() override;
  // A missing background image leaves the box without one (and is logged).
  static Ptr create(Assets& assets, Size size, const std::string& background = "");

  void setText(const std::string& text);
  const std::string& getText() const { return text_; }
  void setPlaceHolder(const std::string& text);
  const std::string& getPlaceHolder() const { return placeholder_; }
  void setFontName(const std::string& name) { fontName_ = name; }
  const std::string& getFontName() const { return fontName_; }
  void setFontSize(int size);
  int getFontSize() const { return fontSize_; }
  void setPlaceholderFontSize(int size);
  int getPlaceholderFontSize() const { return placeholderFontSize_; }
  void setFontColor(Color4B color) {
    fontColor_ = color;
    setNeedsRedraw();
  }
  Color4B getFontColor() const { return fontColor_; }
  void setPlaceholderFontColor(Color4B color) {
    placeholderColor_ = color;
    setNeedsRedraw();
  }
  Color4B getPlaceholderFontColor() const { return placeholderColor_; }
  // In characters (code points); texts are cut to it. 0 or less: no limit.
  void setMaxLength(int length);
  int getMaxLength() const { return maxLength_; }
  void setReturnType(KeyboardReturnType type) { returnType_ = type; }
  KeyboardReturnType getReturnType() const { return returnType_; }
  // Numeric, decimal and phone modes accept only what their keypads offer.
  void setInputMode(InputMode mode) { inputMode_ = mode; }
  InputMode getInputMode() const { return inputMode_; }
  void setInputFlag(InputFlag flag) { inputFlag_ = flag; }
  InputFlag getInputFlag() const { return inputFlag_; }
  const std::string& getBackgroundFile() const { return background_.path; }

  void registerScriptEditBoxHandler(Handler handler) { handler_ = std::move(handler); }
  void unregisterScriptEditBoxHandler() { handler_ = nullptr; }

  bool isEditing() const { return editing_; }
  void openKeyboard();
  // Types text at the end, within the length limit and the input mode.
  void insertText(const std::string& utf8) override;
  void deleteBackward() override;
  // The return key.
  void pressReturn() override { finish(); }

  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;

 protected:
  bool onTouchBegan(const Touch& touch) override;
  void onTouchEnded(const Touch& touch) override;
  void onExit() override;
  void onCleanup() override;

 private:
  void finish();
  void send(const char* event);
  bool accepts(char32_t c) const;
  std::string shown() const;

  ImageSlot background_;
  std::string text_;
  std::string placeholder_;
  std::string fontName_;
  int fontSize_ = 20;
  int placeholderFontSize_ = 20;
  Color4B fontColor_{255, 255, 255, 255};
  Color4B placeholderColor_{170, 170, 170, 255};
  int maxLength_ = 0;
  KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
  InputMode inputMode_ = InputMode::ANY;
  InputFlag inputFlag_ = InputFlag::INITIAL_CAPS_SENTENCE;
  bool editing_ = false;
  Handler handler_;
  Label::Ptr label_;
};

}  // namespace felt
