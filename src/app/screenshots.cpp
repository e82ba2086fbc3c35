/*
 * Takes pictures of the running scene on the loop thread and hands them to a worker that encodes
 * and writes them. afterFrame drives it: it delivers finished writes, notices a change of scene,
 * saves the scene once and then lets trackOverlays time each popup or panel. These paths and
 * finish meet in save, which renders, looks for touchable nodes the frame cuts off and posts the
 * write. The trace row follows only when the write's completion is pumped back on the loop. Scenes
 * and overlays are both timed by the director's total time.
 */
#include "app/screenshots.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "app/display_settings.h"
#include "core/global_state.h"
#include "engine/cache/image_decode.h"
#include "engine/widgets/label.h"
#include "engine/widgets/text.h"
#include "ui/node_queries.h"
#include "ui/reachable.h"

namespace felt {

namespace {

// The UI kit's overlays, which stand at the scene's own z-orders.
constexpr std::array kKitOverlays = {"CommonPopup", "GameCommonPopup", "CCLoadingTipsView",
                                     "Message",     "Keyboard",        "UpdateFail"};
constexpr std::size_t kWordsInName = 4;

// A kit overlay is known by its name at whatever z-order it stands. Other children count from
// TIPS_VIEW - 1 upwards and need a name, because the picture is called after it.
bool isOverlay(const Node& child) {
  const std::string& name = child.getName();
  if (name.empty()) return false;
  if (std::find(kKitOverlays.begin(), kKitOverlays.end(), name) != kKitOverlays.end()) return true;
  // Panels of the modules stand just under the popups.
  return child.getLocalZOrder() >= CommonZOrder::TIPS_VIEW - 1;
}

// Searches depth first, a node before its children, and skips labels without text. The pointer
// belongs to the tree; it is null when no label has text.
const Label* firstLabel(const Node& node) {
  if (const auto* label = dynamic_cast<const Label*>(&node); label && !label->getString().empty())
    return label;
  for (const Node::Ptr& child : node.getChildren()) {
    if (const Label* found = firstLabel(*child)) return found;
  }
  return nullptr;
}

// The popup's message, the toast's text or the scrolled text of a popup.
std::string shownText(Node& overlay) {
  // Text_content wins over labContent. A node that is missing, hidden, empty or not a Text falls
  // through to the next source.
  for (const char* name : {"Text_content", "labContent"}) {
    const auto* text = dynamic_cast<const Text*>(seekNodeByName(&overlay, name));
    if (text && isDisplayVisible(text) && !text->getString().empty()) return text->getString();
  }
  if (const Node* scroll = seekNodeByName(&overlay, "ScrollView_content")) {
    if (const Label* label = firstLabel(*scroll)) return label->getString();
  }
  return "";
}

}  // namespace

// Other characters than ASCII letters and digits end a word, and the loop stops at the start of a
// fifth one, so the fourth stays whole. A "Message" showing "Don't stop: 50% off" becomes
// "Message-don-t-stop-50".
std::string describeOverlay(Node& overlay) {
  std::string name = overlay.getName();
  std::size_t words = 0;
  bool inWord = false;
  for (const char c : shownText(overlay)) {
    // isalnum is undefined for negative values, which a plain char may hold for the bytes of UTF-8
    // text.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80 && std::isalnum(u)) {
      if (!inWord) {
        if (words == kWordsInName) break;
        ++words;
        name += '-';
        inWord = true;
      }
      name += static_cast<char>(std::tolower(u));
    } else {
      inWord = false;
    }
  }
  return name;
}

Screenshots::Screenshots(Shell& shell, std::string folder, int pixelDensity)
    : shell_(shell), folder_(std::move(folder)), density_(std::max(1, pixelDensity)) {
  renderer_.setDamageTracking(false);
  // Found out at start, not after a whole run without a single picture.
  const std::string probe = folder_ + "/.felt-write-test";
  writable_ = shell_.files.createDirectory(folder_) && shell_.files.writeStringToFile("", probe);
  shell_.files.removeFile(probe);
}

void Screenshots::afterFrame() {
  writer_.pump();
  Scene* scene = shell_.director.getRunningScene();
  const double now = shell_.director.getTotalTime();
  if (scene != lastScene_) {
    lastScene_ = scene;
    sceneSince_ = now;
    sceneSaved_ = false;
    overlays_.clear();
  }
  if (!scene) return;
  // A scene first seen at 2.0 s is saved on the first frame at or after 2.7 s. A pending scene
  // change saves it sooner, as there may be no later frame of it.
  if (!sceneSaved_ && (now - sceneSince_ >= kSceneSettleSeconds || shell_.director.isSceneChangePending())) {
    sceneSaved_ = true;
    save("scene");
  }
  trackOverlays(*scene, now);
}

void Screenshots::trackOverlays(Scene& scene, double now) {
  // Forgetting a detached overlay lets the same node be timed and pictured afresh when it is added
  // again.
  std::erase_if(overlays_, [&scene](const Overlay& o) {
    const Node::Ptr node = o.node.lock();
    return !node || node->getParent() != &scene;
  });
  for (const Node::Ptr& child : scene.getChildren()) {
    if (!isOverlay(*child)) continue;
    const bool known = std::any_of(overlays_.begin(), overlays_.end(),
                                   [&child](const Overlay& o) { return o.node.lock() == child; });
    if (!known) overlays_.push_back({child, now, false});
  }
  for (Overlay& o : overlays_) {
    if (o.saved || now - o.since < kOverlaySettleSeconds) continue;
    o.saved = true;
    // The name is made now, not when the overlay was first seen, so text set in between is in it.
    if (const Node::Ptr node = o.node.lock()) save(describeOverlay(*node));
  }
}

void Screenshots::finish() {
  save("end");
  flushWrites();
}

void Screenshots::flushWrites() {
  // Waiting alone would leave the completions undelivered, and with them the trace rows; pump runs
  // them.
  writer_.waitIdle();
  writer_.pump();
}

void Screenshots::save(const std::string& what) {
  Scene* scene = shell_.director.getRunningScene();
  if (!scene) return;
  const Size design = shell_.director.getWinSize();
  // The fraction of a point is cut before scaling: 375.5 points at density 2 give 750 pixels, not
  // 751.
  const int width = static_cast<int>(shell_.ui.frameSize.width) * density_;
  const int height = static_cast<int>(shell_.ui.frameSize.height) * density_;
  const DesignArea area = designAreaOnFrame(width, height, design.width, design.height);
  struct Picture {
    TexturePtr frame;
    std::string path, scene, what, failure;
    Value offscreen = Value::table();
  };
  auto picture = std::make_shared<Picture>();
  // The number is used up even when rendering fails below, so the files of a run may have gaps in
  // their numbering.
  picture->path = fmt::format("{}/{:03}-{}-{}.png", folder_, ++count_, scene->getClassName(), what);
  picture->scene = scene->getClassName();
  picture->what = what;
  renderer_.drawKept(*scene, design, PixelBox{area.x, area.y, area.x + area.width, area.y + area.height},
                     width, height);
  picture->frame = renderer_.readKept();
  // The design area is all the frame shows of the scene.
  for (const OffScreenTouchable& t : touchablesOffScreen(*scene, Rect(0, 0, design.width, design.height))) {
    shell_.log.line(fmt::format("screenshot {}: {} is not wholly on screen ({:.0f},{:.0f} {:.0f}x{:.0f})",
                                picture->path, t.name, t.rect.getMinX(), t.rect.getMinY(), t.rect.size.width,
                                t.rect.size.height));
    picture->offscreen.asTable()->append(Value(t.name));
  }
  if (!picture->frame) {
    shell_.log.line("screenshot could not be rendered: " + picture->path);
    return;
  }
  // Stays set unless the write is known to have worked.
  picture->failure = "the writer stopped";
  // The worker touches only the shared picture; shell_ is left to the completion. The scene's name
  // was copied into the picture because the scene may be gone by then.
  writer_.post(
      [picture] {
        std::string why;
        picture->failure = writePng(*picture->frame, picture->path, &why) ? "" : why;
      },
      [this, picture] {
        picture->frame.reset();  // released on the loop thread, where it was made
        if (!picture->failure.empty()) {
          shell_.log.line("screenshot could not be written: " + picture->path + " (" + picture->failure +
                          ")");
          return;
        }
        Value fields = Value::table();
        fields.set("file", picture->path);
        fields.set("scene", picture->scene);
        fields.set("what", picture->what);
        if (picture->offscreen.asTable()->length() > 0) fields.set("offscreen", picture->offscreen);
        shell_.trace.emit("screenshot", fields);
      });
}

}  // namespace felt
