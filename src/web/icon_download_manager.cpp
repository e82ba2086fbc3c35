/*
 * Shows avatars and module icons from files in the writable folder and refreshes them through host
 * downloads. attach and downloadIcon display what is cached and, when the picture is absent or its
 * URL has changed, pass a record to request. That asks the host for the file under a temporary
 * name and starts a shared timer. On each tick update looks for finished files, and takeOver
 * renames them, reloads the texture, updates the node and announces the result. Records are keyed
 * by node, so a node waits for one picture at a time.
 */
#include "web/icon_download_manager.h"

#include <fmt/format.h>

#include <cstdlib>
#include <vector>

#include "engine/widgets/image_view.h"
#include "engine/widgets/sprite.h"
#include "platform/host_classes.h"
#include "ui/effects.h"

namespace felt {

namespace {

constexpr const char* kTimerKey = "IconDownLoadManager";
constexpr const char* kMaskFrame = "Sprite_mask";

// A URL of one character or none cannot name an image.
bool usable(const std::string& url) {
  return url.size() > 1;
}

std::string avatarName(std::int64_t id) {
  // The sign of the id separates the two names of a picture: 57 gives the final "head_img_57.png",
  // and -57 gives "head_img_-57.png" for the download in progress.
  return fmt::format("head_img_{}.png", id);
}

std::string iconName(const std::string& module, std::int64_t id) {
  return fmt::format("img_{}{}.png", module, id);
}

}  // namespace

// The number between a file name's prefix ("head_img_", or "img_" and the
// module name) and ".png".
std::int64_t IconDownLoadManager::idOf(const Record& record, const std::string& name) {
  // For module "Shop" the prefix is 4 + 4 = 8 characters, so "img_Shop12.png" is read from
  // "12.png" and strtoll stops at the dot with 12. A minus sign is read too, and a name no longer
  // than its prefix gives 0.
  const std::size_t prefix = record.moduleName ? std::string("img_").size() + record.moduleName->size()
                                               : std::string("head_img_").size();
  return prefix < name.size() ? std::strtoll(name.c_str() + prefix, nullptr, 10) : 0;
}

namespace {

bool alive(const Node* node) {
  // A node can be marked destroyed while a shared pointer still holds it, so a null check alone is
  // not enough.
  return node && !node->isDestroyed();
}

}  // namespace

IconDownLoadManager::Ptr IconDownLoadManager::create(IconServices services) {
  return std::make_shared<IconDownLoadManager>(services);
}

std::string IconDownLoadManager::writable(const std::string& name) const {
  return services_.files.writablePathFor(name);
}

bool IconDownLoadManager::exists(const std::string& name) const {
  const std::string path = writable(name);
  return !path.empty() && services_.files.isFileExist(path);
}

bool IconDownLoadManager::show(Node& target, const std::string& path) {
  // The two widget types load textures through different calls; any other node type is left
  // unchanged and gives false.
  if (auto* image = dynamic_cast<ImageView*>(&target)) return image->loadTexture(path);
  if (auto* sprite = dynamic_cast<Sprite*>(&target)) return sprite->setTexture(services_.assets, path);
  return false;
}

void IconDownLoadManager::maskIfFramed(Node& target) {
  Node* frame = target.getParent();
  if (frame && frame->getName() == kMaskFrame) addHeadMask(frame, &target);
}

std::optional<bool> IconDownLoadManager::attach(const Node::Ptr& headSpr, std::int64_t playerUID,
                                                const std::string& headURL) {
  if (!headSpr) return std::nullopt;
  const std::string finalName = avatarName(playerUID);
  const bool cached = exists(finalName);
  // The default head stands in while the download runs, and a cached picture stays visible even if
  // its URL has changed.
  if (alive(headSpr.get())) {
    show(*headSpr, cached ? writable(finalName) : kDefaultHead);
    maskIfFramed(*headSpr);
  }
  // False means there is neither a cached file nor a URL to fetch. A null node, a cached picture
  // and a started download all give nullopt.
  if (!cached && !usable(headURL)) return false;
  // The stored URL is the one the cached file came from, written by takeOver. If it matches,
  // nothing is fetched.
  if (usable(headURL) && (!cached || services_.store.getStringForKey(finalName) != headURL)) {
    Record record;
    record.headSpr = headSpr;
    record.headURL = headURL;
    // Downloading under the negated id keeps the old file usable until the new one has arrived.
    record.imageDownName = avatarName(-playerUID);
    record.imgFileName = finalName;
    request(headSpr, std::move(record));
  }
  return std::nullopt;
}

std::optional<bool> IconDownLoadManager::downloadIcon(const Node::Ptr& headSpr, const std::string& moduleName,
                                                      std::int64_t id, const std::string& headURL,
                                                      const std::optional<std::string>& defaultIcon) {
  if (!headSpr) return std::nullopt;
  const std::string finalName = iconName(moduleName, id);
  const bool cached = exists(finalName);
  // Unlike attach, nothing is shown in place of a missing icon while it downloads; defaultIcon is
  // used only when there is no URL to fetch.
  if (cached && alive(headSpr.get())) show(*headSpr, writable(finalName));
  if (!cached && !usable(headURL)) {
    if (defaultIcon && alive(headSpr.get())) show(*headSpr, *defaultIcon);
    return false;
  }
  if (usable(headURL) && (!cached || services_.store.getStringForKey(finalName) != headURL)) {
    Record record;
    record.headSpr = headSpr;
    record.headURL = headURL;
    record.imageDownName = iconName(moduleName, -id);
    record.imgFileName = finalName;
    record.moduleName = moduleName;
    request(headSpr, std::move(record));
  }
  return std::nullopt;
}

void IconDownLoadManager::request(const Node::Ptr& headSpr, Record record) {
  // A leftover from an earlier download would pass for this one's file, so
  // it goes before the host is asked, not after (Windows keeps its files).
  if (services_.gt.targetPlatform != TargetPlatform::Windows)
    services_.files.removeFile(writable(record.imageDownName));
  // Downloads run in the host, which exists on Android only.
  const std::int64_t downId = idOf(record, record.imageDownName);
  // The host receives the negated id, since takeOver waits for a file with that id in its name.
  if (services_.gt.isAndroidPlatform()) {
    if (record.moduleName) {
      services_.bridge.callStaticMethod(host::kUtilityExtension, "httpDownloadIcon",
                                        {record.headURL, *record.moduleName, downId});
    } else {
      services_.bridge.callStaticMethod(host::kUtilityExtension, "httpDownloadImage",
                                        {record.headURL, downId});
    }
  }
  // A new request for the same node replaces its earlier record, and the fresh serial lets update
  // notice that.
  record.serial = nextSerial_++;
  headImageObservers_[headSpr.get()] = std::move(record);
  if (!isScheduled(kTimerKey)) schedule([this](float dt) { update(dt); }, kTickSeconds, kTimerKey);
}

void IconDownLoadManager::detach(const Node* headSpr) {
  // The timer is left running; if this was the last record, the next update stops it.
  headImageObservers_.erase(headSpr);
}

void IconDownLoadManager::detachAll() {
  headImageObservers_.clear();
  unschedule(kTimerKey);
}

void IconDownLoadManager::addHeadMask(Node* parent, Node* headSpr) {
  if (!parent || !headSpr) return;
  auto* frame = dynamic_cast<Sprite*>(parent);
  auto* avatar = dynamic_cast<Sprite*>(headSpr);
  // The frame's texture becomes the stencil and a copy of the avatar the clipped content, so both
  // textures must be loaded.
  if (frame && avatar && frame->getTexture() && avatar->getTexture()) {
    Sprite::Ptr stencil = Sprite::createWithTexture(frame->getTexture());
    Sprite::Ptr content = Sprite::createWithTexture(avatar->getTexture());
    const Size box = frame->getContentSize();
    const Size own = content->getContentSize();
    // The copy is stretched to the frame on each axis: a 200 by 50 avatar in a 100 by 100 frame is
    // scaled by 0.5 and 2. The check avoids dividing by zero.
    if (own.width > 0 && own.height > 0) content->setScale(box.width / own.width, box.height / own.height);
    addClipingNode(frame, stencil, content);
    // The clipped copy takes the avatar's place, so the original is hidden to keep it from showing
    // unclipped.
    avatar->setVisible(false);
  } else if (frame) {
    frame->setBlendFunc({BlendFactor::OneMinusDstAlpha, BlendFactor::One});
  }
}

bool IconDownLoadManager::takeOver(const Record& record) {
  // False keeps the record waiting for the next tick; true means it is finished, whether or not
  // the image could be used.
  if (!exists(record.imageDownName)) return false;
  const std::string path = writable(record.imgFileName);
  services_.files.renameFile(writable(record.imageDownName), path);
  // A changed image under an unchanged name must really be read again.
  services_.assets.textures().removeTextureForKey(path);
  if (!services_.assets.textures().addImage(path)) {
    // An unreadable file also ends the record, without an event or a stored URL. It has already
    // been renamed, so further polling would wait for a name that is gone.
    services_.log.line("IconDownLoadManager: " + record.imgFileName + " is not an image");
    return true;
  }
  // The node may be gone by now, but the file, the stored URL and the event are still handled.
  Node::Ptr target = record.headSpr.lock();
  if (alive(target.get())) {
    show(*target, path);
    maskIfFramed(*target);
  }
  if (record.isFlushImage) services_.store.setStringForKey(record.imgFileName, record.headURL);
  services_.log.line("IconDownLoadManager: " + record.imgFileName);
  // Read from the final name, so listeners get the original id and not the negated one. For a
  // module icon, userId carries the icon's id.
  const std::int64_t userId = idOf(record, record.imgFileName);
  Value info = Value::table();
  info.set("userId", userId);
  // Module "Shop" is announced as "DownloadShopFinish", and avatars share one fixed event.
  const std::string event = record.moduleName ? "Download" + *record.moduleName + "Finish" : kHeadFinishEvent;
  services_.bus.dispatchEvent(Value(event), info);
  return true;
}

void IconDownLoadManager::update(float) {
  // Handlers of the finish events may attach or detach; work on a snapshot
  // and drop only records that were not replaced meanwhile.
  std::vector<std::pair<const Node*, Record>> snapshot(headImageObservers_.begin(),
                                                       headImageObservers_.end());
  for (const auto& [key, record] : snapshot) {
    if (!takeOver(record)) continue;
    // The map is searched again because a handler may have changed it. If it attached the same
    // node anew, serial 7 may have become 8, and that newer record must stay.
    auto it = headImageObservers_.find(key);
    if (it != headImageObservers_.end() && it->second.serial == record.serial) headImageObservers_.erase(it);
  }
  if (headImageObservers_.empty()) unschedule(kTimerKey);
}

}  // namespace felt
