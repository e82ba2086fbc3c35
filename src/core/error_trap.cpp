#include "core/error_trap.h"

#include <memory>

#include "engine/director.h"
#include "engine/touch_listener.h"
#include "engine/widgets/label.h"
#include "engine/widgets/layer_color.h"

namespace felt {

namespace {

const std::string kSeparator(40, '-');

// The shell's own Lua (its prelude, the module factory, the console) is not
// where a module author looks for a fault: its frames are left out.
std::string withoutShellFrames(std::string_view traceback) {
  std::string kept;
  std::size_t start = 0;
  while (start < traceback.size()) {
    std::size_t end = traceback.find('\n', start);
    if (end == std::string_view::npos) end = traceback.size();
    const std::string_view line = traceback.substr(start, end - start);
    const std::string_view frame = line.substr(std::min(line.find_first_not_of('\t'), line.size()));
    if (!frame.starts_with("prelude/") && !frame.starts_with("felt/")) {
      if (!kept.empty()) kept += '\n';
      kept += line;
    }
    start = end + 1;
  }
  return kept;
}

// The panel's font draws no tab.
std::string tabsAsSpaces(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\t' ? std::string("    ") : std::string(1, c);
  return out;
}

}  // namespace

ErrorTrap::ErrorTrap(GlobalState& gt, Log& log, Director& director, Assets& assets, std::ostream& console)
    : gt_(gt), log_(log), director_(director), assets_(assets), console_(console) {}

void ErrorTrap::setClickReporting(ClickReporter sendClicksData, UrlEncoder urlEncode) {
  sendClicksData_ = std::move(sendClicksData);
  urlEncode_ = std::move(urlEncode);
}

void ErrorTrap::trap(const Value& message, std::string_view fullTraceback) {
  ++trapCount_;
  std::string traceback = withoutShellFrames(fullTraceback);
  const std::string text = message.toText();
  if (const std::string record = keepRunRecord(text); !record.empty())
    traceback += "\nflight record: " + record;
  console_ << kSeparator << '\n'
           << kPrefix << text << "\n\n"
           << traceback << '\n'
           << "diagnostics level " << kDiagnosticsLevel << '\n';
  if (gt_.isAndroidPlatform()) {
    log_.writeLog2File(kPrefix + text + "\n");
    log_.writeLog2File(traceback);
    if (sendClicksData_ && urlEncode_) sendClicksData_(-1, 0, urlEncode_(text));
  }
  if (gt_.debugMode) {
    // Built a frame later so a scene change under way does not take it away.
    std::string panelText = tabsAsSpaces(text + "\n" + traceback);
    director_.getScheduler().scheduleOnce([this, panelText](float) { showPanel(panelText); }, 0);
  }
  console_ << kSeparator << '\n';
}

void ErrorTrap::showPanel(const std::string& text) {
  Scene* scene = director_.getRunningScene();
  if (!scene) return;
  auto panel = LayerColor::create(Color4B(1, 1, 1, 133), gt_.winSize);
  panel->setAnchorPoint({0, 0});
  panel->setPosition(0, 0);

  auto label = Label::create(assets_, text, 25, Size(1000, 600), TextHAlignment::LEFT, TextVAlignment::TOP);
  label->setAnchorPoint({0.5f, 0.5f});
  label->setPosition(gt_.winCenter);
  panel->addChild(label);

  auto listener = TouchListener::create();
  listener->setSwallowTouches(true);
  // The panel owns the listener, so the listener holds the panel weakly.
  std::weak_ptr<Node> weakPanel = panel;
  listener->onTouchBegan = [weakPanel](const Touch&) {
    // The locked pointer keeps the panel alive until removeFromParent has returned.
    if (auto shown = weakPanel.lock()) shown->removeFromParent();
    return true;
  };
  panel->addTouchListener(listener);
  scene->addChild(panel, kPanelZOrder);
}

}  // namespace felt
