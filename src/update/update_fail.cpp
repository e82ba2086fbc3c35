/*
 * Builds the failure panel and drives its single link. create() lays out the nodes, sends one
 * request for the configuration and hooks up the button; the reply then changes the text through
 * setLink and may fill url_, which the button handler reads at each press. Reply and press thus
 * meet only in url_, empty until a link has been accepted.
 */
#include "update/update_fail.h"

#include "base/json.h"
#include "ui/layouts.h"
#include "ui/mask_layer.h"
#include "ui/node_queries.h"
#include "ui/touch_feedback.h"
#include "update/download_link.h"

namespace felt {

namespace {

// Alpha on a 0 to 255 scale, so the black shade covers about 59%.
constexpr std::uint8_t kShadeOpacity = 150;

}  // namespace

UpdateFail::Ptr UpdateFail::create(std::shared_ptr<UpdateServices> services) {
  auto panel = std::make_shared<UpdateFail>(services);
  UiContext& ui = services->ui;
  initMaskLayer(ui, *panel, ui.gt.MASK_LAYER_OPACITY);
  panel->setName("UpdateFail");
  panel->addChild(LayerColor::create(Color4B{0, 0, 0, kShadeOpacity}, ui.screenSize()));
  if (Node::Ptr layout = createCSNode(ui, kLayout)) {
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setPosition(ui.screenCenter());
    panel->addChild(layout);
    // The cast gives null for a node of another type as well as for an absent one. Both pointers
    // are plain views into the layout, which the panel holds as a child.
    panel->link_ = dynamic_cast<Text*>(seekNodeByName(layout.get(), "Text_link"));
    panel->button_ = dynamic_cast<Button*>(seekNodeByName(layout.get(), "Button_link"));
  }
  if (!panel->link_ || !panel->button_)
    services->log.line("UpdateFail: the layout has no link text or button");
  ui.traceText("update_fail", "shown");

  // Both callbacks hold the panel weakly: the reply may arrive after the panel is gone, and a
  // strong reference in the button's listener would have the panel keep itself alive.
  std::weak_ptr<UpdateFail> weak = panel;
  // Any answer but a JSON object counts as no configuration, a missing file
  // included, so the panel never stays on its waiting text.
  HttpRequest request{.url = services->constant.getConfigUrl(),
                      .timeoutSeconds = kConfigTimeout,
                      .maxBodyBytes = kMaxConfigBytes};
  services->http.send(std::move(request), [weak](const HttpResponse& r) {
    auto self = weak.lock();
    if (!self) return;
    // readyState 4 is a finished request; a timeout or an error status takes the same path as an
    // unreadable body.
    const bool answered = r.readyState == 4 && r.status >= 200 && r.status <= 206;
    const std::optional<Value> config = answered ? parseJson(r.body) : std::nullopt;
    const UpdateHooks& hooks = self->services_->hooks;
    if (config && config->isTable()) {
      const Value link = config->get("defaultApk");
      std::string why;
      if (link.isText() && isOpenableDownloadLink(link.asText(), self->services_->downloadLinkHosts, &why)) {
        // The only place url_ is set, after the host check, so the empty test in the button
        // handler also covers a refused link.
        self->url_ = link.asText();
      } else if (link.isText() && !link.asText().empty()) {
        // Only a link that was present and turned down is logged; an absent or empty one passes
        // silently.
        self->services_->log.line("UpdateFail: download link refused, it " + why);
        self->services_->ui.traceText("update_fail", "link refused");
      }
      self->setLink(kReady);
      if (hooks.adEventUpdateFailDownload) hooks.adEventUpdateFailDownload();
    } else {
      self->setLink(kNoNetwork);
      if (hooks.adEventUpdateFailNetwork) hooks.adEventUpdateFailNetwork();
    }
  });
  panel->setLink(kWaiting);

  addBtnPressedListener(ui, panel->button_, [weak](Widget*) {
    auto self = weak.lock();
    if (!self || self->url_.empty()) return;
    if (self->services_->hooks.openURL) {
      self->services_->hooks.openURL(self->url_);
    } else {
      self->services_->log.line("UpdateFail: no system browser");
    }
  });
  return panel;
}

void UpdateFail::setLink(const std::string& text) {
  if (link_) link_->setString(text);
  services_->ui.traceText("update_fail_link", text);
}

}  // namespace felt
