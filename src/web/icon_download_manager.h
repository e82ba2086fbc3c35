#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/line_sink.h"
#include "core/event_bus.h"
#include "core/global_state.h"
#include "engine/cache/assets.h"
#include "engine/node.h"
#include "platform/file_utils.h"
#include "platform/native_bridge.h"
#include "platform/user_default.h"

namespace felt {

// What the avatar manager works with; all outlive it.
struct IconServices {
  GlobalState& gt;
  Assets& assets;
  const FileUtils& files;
  UserDefault& store;
  EventBus& bus;
  NativeBridge& bridge;
  LineSink& log;
};

// Shows remote avatars and module icons in sprites: the cached file at once
// (or a default), a host download when nothing is cached or the URL changed,
// and the new file once the host has written it. The host reports nothing;
// a tick every 0.05 s watches for the file under the negated id and takes it
// over. It must stay in the scene graph: leaving it forgets all pending work.
class IconDownLoadManager : public Node {
 public:
  using Ptr = std::shared_ptr<IconDownLoadManager>;
  static constexpr const char* kDefaultHead = "ranimation/head_portrait/head.png";
  static constexpr const char* kHeadFinishEvent = "DownloaHeadFinish";
  static constexpr float kTickSeconds = 0.05f;

  static Ptr create(IconServices services);
  explicit IconDownLoadManager(IconServices services) : services_(services) {}

  // False when an uncached avatar cannot be fetched (no usable URL); nothing
  // otherwise. `headSpr` is a sprite or an image widget.
  std::optional<bool> attach(const Node::Ptr& headSpr, std::int64_t playerUID, const std::string& headURL);
  std::optional<bool> downloadIcon(const Node::Ptr& headSpr, const std::string& moduleName, std::int64_t id,
                                   const std::string& headURL,
                                   const std::optional<std::string>& defaultIcon = std::nullopt);
  void detach(const Node* headSpr);
  void detachAll();
  // Clips `headSpr` to the shape of its frame `parent`.
  void addHeadMask(Node* parent, Node* headSpr);
  // The tick: takes over every download whose file has appeared.
  void update(float dt) override;

  std::size_t pendingCount() const { return headImageObservers_.size(); }

 protected:
  void onExit() override { detachAll(); }

 private:
  struct Record {
    std::weak_ptr<Node> headSpr;
    std::string headURL;
    std::string imageDownName;
    std::string imgFileName;
    bool isFlushImage = true;
    std::optional<std::string> moduleName;  // module icons only
    std::uint64_t serial = 0;
  };

  static std::int64_t idOf(const Record& record, const std::string& name);
  // "" when the name would leave the writable directory.
  std::string writable(const std::string& name) const;
  bool exists(const std::string& name) const;
  bool show(Node& target, const std::string& path);
  void maskIfFramed(Node& target);
  void request(const Node::Ptr& headSpr, Record record);
  // True when the record is done, taken over or dropped.
  bool takeOver(const Record& record);

  IconServices services_;
  std::map<const Node*, Record> headImageObservers_;
  std::uint64_t nextSerial_ = 1;
};

}  // namespace felt
