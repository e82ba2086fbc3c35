/*
 * Drives the number keypad and the edit box factory with simulated taps and checks what reaches
 * their callbacks. KeypadRig opens a keypad whose callback appends to a list, so a test compares
 * the whole run of reports, order included. Keys are found by node name inside the panel, which
 * ties these tests to the layout's names as well as to the keypad's logic. A keypad can close
 * because the limit is reached, because of a touch outside, or through removeSelf, and the tests
 * cover all three.
 */
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/edit_box.h"
#include "ui/node_queries.h"
#include "ui/ui_rig.h"

namespace felt {
namespace {

using test::UiRig;

struct Report {
  std::string digits;
  bool closing;
  friend bool operator==(const Report&, const Report&) = default;
};

std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << '"' << r.digits << '"' << (r.closing ? " closing" : "");
}

// The callback stored by open captures this rig, so the rig has to outlive the keypad. The tests
// declare the rig first, which makes it the last to be destroyed.
struct KeypadRig : UiRig {
  std::vector<Report> reports;
  Keyboard::Ptr open(std::optional<int> limit, std::optional<std::string> input = std::nullopt) {
    return showKeyboard(
        ui, limit,
        [this](const std::string& digits, bool closing) {
          reports.push_back({digits, closing});
        },
        input);
  }
  void press(const Keyboard& keyboard, const std::string& keys) {
    for (char k : keys) {
      // '<' stands for the delete key; any other character is appended, so '7' taps "number_7".
      std::string name = k == '<' ? "number_del" : std::string("number_") + k;
      Node* key = seekNodeByName(keyboard.getPanel(), name);
      // A fatal assertion returns from this helper only, so the calling test still runs its own
      // checks afterwards.
      ASSERT_NE(key, nullptr) << name;
      tapNode(*key);
    }
  }
};

TEST(Keypad, ReportsEachDigitThenTheFullEntryWithTheClosingFlag) {
  KeypadRig rig;
  Keyboard::Ptr keyboard = rig.open(3);
  EXPECT_EQ(keyboard->getParent(), &rig.scene());
  EXPECT_EQ(keyboard->getLocalZOrder(), kKeyboardZOrder);
  rig.press(*keyboard, "123");
  // The third digit reaches the limit of 3 and produces two reports: the ordinary one, then the
  // same digits with the closing flag. The keypad then detaches itself without a further touch.
  EXPECT_EQ(rig.reports, (std::vector<Report>{{"1", false}, {"12", false}, {"123", false}, {"123", true}}));
  EXPECT_EQ(keyboard->getParent(), nullptr);
  EXPECT_EQ(rig.takeSounds(), 3u);
}

TEST(Keypad, EditsFromThePrefilledEntry) {
  struct Case {
    const char* what;
    int limit;
    std::optional<std::string> input;
    std::string keys;
    std::vector<Report> expected;
  };
  // The second case holds five digits against a limit of 4. Such an entry counts as full, so the
  // next key starts afresh and "6" is reported, not "123456".
  for (const Case& c : {
           Case{"continues a short entry", 4, "12", "3", {{"123", false}}},
           Case{"restarts a full entry", 4, "12345", "6", {{"6", false}}},
           Case{"delete on empty still reports", 4, {}, "<", {{"", false}}},
           Case{"delete drops the last digit", 4, "12", "<", {{"1", false}}},
       }) {
    KeypadRig rig;
    Keyboard::Ptr keyboard = rig.open(c.limit, c.input);
    rig.press(*keyboard, c.keys);
    EXPECT_EQ(rig.reports, c.expected) << c.what;
  }
}

TEST(Keypad, TouchOutsideClosesWithTheCurrentDigitsAndInsideDoesNothing) {
  KeypadRig rig;
  Keyboard::Ptr keyboard = rig.open(6);
  rig.press(*keyboard, "42");
  // Typing has already reported "4" and "42"; clearing them leaves only what the next two touches
  // cause.
  rig.reports.clear();
  rig.tapNode(*seekNodeByName(keyboard->getPanel(), "Image_bg"));
  EXPECT_TRUE(rig.reports.empty());
  rig.tap(Vec2(100, 600));
  EXPECT_EQ(rig.reports, (std::vector<Report>{{"42", true}}));
  EXPECT_EQ(keyboard->getParent(), nullptr);
  // The keypad is already closed here, so closing it again must not report a second time.
  keyboard->removeSelf();
  EXPECT_EQ(rig.reports.size(), 1u);
}

TEST(Keypad, WithoutALimitTakesDigitsSilentlyUntilClosed) {
  KeypadRig rig;
  Keyboard::Ptr keyboard = rig.open(std::nullopt);
  // Five digits and one delete leave "9876", which is first reported when the keypad closes.
  rig.press(*keyboard, "98765<");
  EXPECT_TRUE(rig.reports.empty());
  rig.tap(Vec2(100, 600));
  EXPECT_EQ(rig.reports, (std::vector<Report>{{"9876", true}}));
}

TEST(Keypad, ClosingDropsTheOwnersCallback) {
  UiRig rig;
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  Keyboard::Ptr keyboard = showKeyboard(rig.ui, 1, [held](const std::string&, bool) { ++*held; });
  // From here the closure inside the keypad holds the only strong reference. The test still owns
  // the keypad itself, so the weak pointer can expire only if closing drops the callback.
  held.reset();
  keyboard->removeSelf();
  EXPECT_TRUE(watch.expired()) << "a closed keypad keeps no callback, so a closure over it cannot leak";
}

TEST(Keypad, PortraitUsesThePortraitLayoutOnTheTurnedScreen) {
  KeypadRig rig;
  rig.gt.screen_portrait = true;
  // The portrait flag has to be set before this call, because the size is checked without any
  // later update. Unlike showKeyboard, create leaves the keypad without a parent.
  Keyboard::Ptr keyboard = Keyboard::create(rig.ui, 4, {});
  EXPECT_EQ(keyboard->getContentSize(), Size(rig.gt.winSize.height, rig.gt.winSize.width));
  EXPECT_NE(seekNodeByName(keyboard->getPanel(), "number_0"), nullptr);
  EXPECT_EQ(keyboard->getParent(), nullptr);
}

TEST(EditBoxDefaults, OnlyASizeGivesTheClientDefaults) {
  UiRig rig;
  std::vector<std::string> events;
  EditBox::Ptr box =
      createEditBox(rig.ui, 300, 50, [&](const std::string& e, EditBox*) { events.push_back(e); });
  EXPECT_EQ(box->getBackgroundFile(), "Common/transparent.png");
  EXPECT_EQ(box->getPlaceHolder(), "PlaceHolder");
  EXPECT_EQ(box->getFontSize(), 22);
  EXPECT_EQ(box->getPlaceholderFontSize(), 22);
  EXPECT_EQ(box->getName(), "editBox");
  EXPECT_EQ(box->getMaxLength(), 100);
  EXPECT_EQ(box->getFontName(), "simhei");
  EXPECT_EQ(box->getReturnType(), EditBox::KeyboardReturnType::DONE);
  EXPECT_EQ(box->getContentSize(), Size(300, 50));

  // The box joins the scene before the tap so that the touch can reach it. The three actions that
  // follow give four events, and the last one also ends up in the log.
  rig.scene().addChild(box);
  box->setPosition(400, 300);
  rig.tapNode(*box);
  box->insertText("7");
  box->pressReturn();
  EXPECT_EQ(events, (std::vector<std::string>{"began", "changed", "ended", "return"}));
  EXPECT_EQ(rig.log.lines.back(), "return");
}

}  // namespace
}  // namespace felt
