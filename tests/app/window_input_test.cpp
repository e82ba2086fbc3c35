// The desktop window's keys reach the edit box being edited: the same SDL
// events the window polls, fed without a display.
#include "app/window_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/line_sink.h"
#include "engine/cache/assets.h"
#include "engine/director.h"
#include "engine/widgets/edit_box.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

// Each parent_path drops one part of this file's path: first the file name, then app, then tests.
// That leaves the repository root, under which res lies.
std::string resources() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "res").string() + "/";
}

// The event starts zeroed and at most size minus one bytes are copied, so the text stays
// terminated; longer text would be cut.
SDL_Event typed(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  return e;
}

// Only the key code is filled in; modifiers and the rest stay zero.
SDL_Event key(SDL_Keycode code) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = code;
  return e;
}

// Initialisers run in declaration order and use earlier members: the assets need files and log,
// and box() needs both assets and scene. Moving the two boxes up would use members not yet built.
struct Form {
  test::TempDir dir;
  FileUtils files{resources(), dir.dir()};
  NullSink log;
  Assets assets{files, log};
  ManualClock clock;
  Director director{clock};
  Scene::Ptr scene = Scene::create("FormScene");
  EditBox::Ptr name = box(400, 500);
  EditBox::Ptr phone = box(400, 200);
  std::vector<std::string> events;

  Form() {
    director.runWithScene(scene);
    // A step of zero seconds lets the director take up the scene without any time passing.
    director.step(0);
    // Only the name box records its events, so the list says nothing about the phone box.
    name->registerScriptEditBoxHandler([this](const std::string& e, EditBox*) { events.push_back(e); });
  }
  EditBox::Ptr box(float x, float y) {
    EditBox::Ptr b = EditBox::create(assets, {300, 60});
    b->setPosition(x, y);
    scene->addChild(b);
    return b;
  }
  // The box's position serves as the touch point because it is a direct child of the scene. The
  // boxes are 60 high and 300 apart, so a tap on one cannot hit the other.
  void tap(const EditBox& b) {
    Vec2 p = b.getPosition();
    director.getTouchDispatcher().touchBegan(p.x, p.y);
    director.getTouchDispatcher().touchEnded(p.x, p.y);
  }
};

TEST(WindowInput, TypingBackspaceAndReturnReachTheBoxBeingEdited) {
  Form f;
  f.tap(*f.name);
  EXPECT_TRUE(deliverKeyboardEvent(typed("Ravi"), f.director));
  EXPECT_TRUE(deliverKeyboardEvent(typed("\xe0\xa4\xa8"), f.director));  // one Devanagari letter
  // The letter is three bytes in UTF-8, and one backspace must remove all three; removing a single
  // byte would leave broken text behind "Ravi".
  EXPECT_TRUE(deliverKeyboardEvent(key(SDLK_BACKSPACE), f.director));
  EXPECT_TRUE(deliverKeyboardEvent(key(SDLK_RETURN), f.director));
  EXPECT_EQ(f.name->getText(), "Ravi");
  // The tap gives "began", the two texts and the backspace give one "changed" each, and Return
  // gives "ended" before "return".
  EXPECT_EQ(f.events,
            (std::vector<std::string>{"began", "changed", "changed", "changed", "ended", "return"}));
  EXPECT_FALSE(f.name->isEditing());
  // Editing has ended: keys go nowhere.
  EXPECT_FALSE(deliverKeyboardEvent(typed("x"), f.director));
  EXPECT_EQ(f.name->getText(), "Ravi");
}

TEST(WindowInput, OnlyTheBoxLastTappedGetsTheText) {
  Form f;
  f.tap(*f.name);
  f.tap(*f.phone);  // ends the first, starts the second
  deliverKeyboardEvent(typed("98"), f.director);
  // The keypad's Enter ends editing just as Return does.
  deliverKeyboardEvent(key(SDLK_KP_ENTER), f.director);
  EXPECT_EQ(f.name->getText(), "");
  EXPECT_EQ(f.phone->getText(), "98");
  EXPECT_FALSE(f.phone->isEditing());
}

TEST(WindowInput, ABoxThatLeavesTheSceneStopsTakingKeys) {
  Form f;
  f.tap(*f.name);
  // The form still holds the box, so it can be inspected after leaving the scene.
  f.name->removeFromParent();
  EXPECT_FALSE(deliverKeyboardEvent(typed("late"), f.director));
  EXPECT_EQ(f.name->getText(), "");
  EXPECT_FALSE(f.name->isEditing());
  // Leaving the scene ends the editing without an "ended" event.
  EXPECT_EQ(f.events, std::vector<std::string>{"began"});
}

TEST(WindowInput, OtherKeysAndEventsAreLeftToTheWindow) {
  Form f;
  f.tap(*f.name);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  EXPECT_FALSE(deliverKeyboardEvent(click, f.director));
  // Taking the key press as well would enter the letter twice.
  EXPECT_FALSE(deliverKeyboardEvent(key(SDLK_a), f.director));  // letters arrive as text input
  EXPECT_EQ(f.name->getText(), "");
}

}  // namespace
}  // namespace felt
