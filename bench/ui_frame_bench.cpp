// One frame of a lobby built from the UI kit: 2,000 nodes (room cards with
// buttons, texts and icons), 50 running actions, the marquee and the session
// timers, and a tap that has to find its button through the widgets' own
// hit tests. Reported in microseconds per frame; compare against
// UiFrame_EmptyScene from the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/line_sink.h"
#include "base/trace.h"
#include "bench_paths.h"
#include "core/global_state.h"
#include "engine/action_composite.h"
#include "engine/action_move.h"
#include "engine/action_rotate.h"
#include "engine/cache/assets.h"
#include "engine/director.h"
#include "engine/widgets/button.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/text.h"
#include "platform/audio_engine.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"
#include "platform/vibrator.h"
#include "ui/common_popup.h"
#include "ui/layouts.h"
#include "ui/pmd_msg.h"
#include "ui/touch_feedback.h"
#include "ui/ui_context.h"
#include "util/sound.h"

namespace felt {
namespace {

constexpr float kFrame = 1.0f / 60;

// Members are built in this order and torn down in reverse, and later ones are made from earlier
// ones: assets takes files, sound dereferences audio, and ui takes director, gt, assets and sound.
// Moving one above something it uses would hand it an unbuilt object.
struct Lobby {
  NullSink log;
  FileUtils files{bench::resources(), bench::scratch("felt-ui-bench")};
  Assets assets{files, log};
  ManualClock clock;
  Director director{clock};
  UserDefault store{files, log};
  std::unique_ptr<AudioEngine> audio = AudioEngine::createSilent(files, log);
  DesktopVibrator vibrator;
  Sound sound{*audio, store, vibrator, [] { return std::int64_t{0}; }, [] { return false; }};
  GlobalState gt{director.getWinSize(), TargetPlatform::Linux, &director.getScheduler()};
  Trace trace;
  UiContext ui{director, gt, assets, sound, log, trace};
  Scene::Ptr scene = Scene::create("CCMainScene");
  // Plain pointers into the scene's tree, which keeps the nodes alive; they hold as long as the
  // panels stay in the scene.
  std::vector<Button*> buttons;
  std::vector<Node*> icons;
  int clicks = 0;

  Lobby() {
    director.runWithScene(scene);
    director.step(0);
  }

  // Room cards of ten nodes each: a card, its button, three texts and five
  // icons, laid out in a scrolling grid as the lobby's game list is.
  void buildCards(int nodeCount) {
    // Counts in whole cards: 2,000 gives cards 0 to 199, and a count that is not a multiple of ten
    // is rounded up to the next card.
    for (int card = 0; card * 10 < nodeCount; ++card) {
      Node::Ptr panel = Node::create();
      panel->setContentSize(Size(120, 90));
      // Ten columns and eight rows, after which the rows wrap round: card 137 sits in column 7,
      // row 13 % 8 = 5, at (930, 475), and card 80 lies exactly on card 0.
      panel->setPosition(static_cast<float>(card % 10) * 130 + 20, static_cast<float>(card / 10 % 8) * 95);
      scene->addChild(panel);
      Button::Ptr join = Button::create(assets, "rcommon/newPopup/ui_button_yes.png");
      join->setPosition(60, 20);
      join->setScale(0.4f);
      // All buttons raise the same counter, so clicks tells how many taps landed on some button,
      // not on which one.
      addBtnPressedListener(ui, join.get(), [this](Widget*) { ++clicks; });
      panel->addChild(join);
      buttons.push_back(join.get());
      for (const char* t : {"Teen Patti", "Boot 10", "1.2k online"}) {
        Text::Ptr text = Text::create(assets, t, "", 16);
        text->setPosition(60, 70);
        panel->addChild(text);
      }
      for (int i = 0; i < 5; ++i) {
        Sprite::Ptr icon = Sprite::create(assets, "rcommon/rkeyboard/key_1.png");
        icon->setScale(0.2f);
        icon->setPosition(static_cast<float>(10 + i * 22), 50);
        panel->addChild(icon);
        icons.push_back(icon.get());
      }
    }
  }

  void startMotion(int actions) {
    for (int i = 0; i < actions; ++i) {
      // Spreads the actions evenly over the icons: with 1,000 icons and 50 actions, action 1 takes
      // icon 20 and action 49 takes icon 980. Multiplying before dividing keeps the spread even
      // when the counts do not divide. buildCards must have filled icons first.
      Node* icon = icons[static_cast<std::size_t>(i) * icons.size() / static_cast<std::size_t>(actions)];
      if (i % 2) {
        icon->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
      } else {
        // The two moves cancel out, so an icon is back where it started after each second and the
        // layout does not drift however long the benchmark runs.
        icon->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.5f, Vec2(4, 0)), MoveBy::create(0.5f, Vec2(-4, 0)))));
      }
    }
  }

  void startSession() {
    Scheduler& s = director.getScheduler();
    // The callbacks are empty, so these timers cost only what the scheduler spends on them;
    // interval 0 fires on each frame.
    s.scheduleScriptFunc([](float) {}, 0, false);  // socket tick
    s.scheduleScriptFunc([](float) {}, 1, false);  // network watch
    s.scheduleScriptFunc([](float) {}, 3, false);  // time sync
    Node::Ptr bar = createCSNode(ui, "rcommon/pmd/pmdPanel.csb");
    scene->addChild(bar, 10);
    PMDMsg::Ptr pmd = PMDMsg::create(bar);
    pmd->pushMsg("Welcome to Teen Patti Game", -1);
    pmd->showMsg();
    scene->addChild(pmd);
  }

  // Walks the tree with its own stack and counts the scene itself too, so once the marquee is
  // added the result is above the 2,000 card nodes.
  std::size_t nodeCount() const {
    std::size_t n = 0;
    std::vector<const Node*> stack{scene.get()};
    while (!stack.empty()) {
      const Node* node = stack.back();
      stack.pop_back();
      ++n;
      for (const auto& c : node->getChildren()) stack.push_back(c.get());
    }
    return n;
  }

  // Presses and releases at the node's centre in world coordinates, with no move in between, so
  // the pair can count as a click.
  void tap(const Node& node) {
    const Size s = node.getContentSize();
    const Vec2 p = node.convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    director.getTouchDispatcher().touchBegan(p.x, p.y);
    director.getTouchDispatcher().touchEnded(p.x, p.y);
  }
};

void UiFrame_EmptyScene(benchmark::State& state) {
  Lobby lobby;
  for (auto _ : state) lobby.director.step(kFrame);
}
BENCHMARK(UiFrame_EmptyScene)->Unit(benchmark::kMicrosecond);

// Setup stays outside the timed loop, and startMotion has to follow buildCards because it picks
// from the icons made there.
void runLobby(benchmark::State& state, bool popupOpen) {
  Lobby lobby;
  lobby.buildCards(2000);
  lobby.startMotion(50);
  lobby.startSession();
  if (popupOpen) CommonPopup::create(lobby.ui, CommonPopupArgs{});
  // The first card's button is drawn lowest: a tap walks past every other one.
  Button* target = lobby.buttons.front();
  for (auto _ : state) {
    lobby.director.step(kFrame);
    lobby.tap(*target);
    lobby.audio->update();
  }
  state.counters["nodes"] = static_cast<double>(lobby.nodeCount());
  // A total, not a rate; read against the iteration count it shows how many of the taps reached a
  // button.
  state.counters["clicks"] = lobby.clicks;
}

void UiFrame_Lobby2000Nodes50ActionsTap(benchmark::State& state) {
  runLobby(state, false);
}
BENCHMARK(UiFrame_Lobby2000Nodes50ActionsTap)->Unit(benchmark::kMicrosecond);

void UiFrame_Lobby2000Nodes50ActionsTapUnderPopup(benchmark::State& state) {
  runLobby(state, true);
}
BENCHMARK(UiFrame_Lobby2000Nodes50ActionsTapUnderPopup)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace felt
