#pragma once

#include <memory>

namespace felt {

// Lets holders of a reference learn that the object behind it was destroyed.
// An owner (a scene-graph node) keeps a LifeToken and ends it on cleanup;
// anyone else keeps a LifeWatch taken from it.
class LifeWatch {
 public:
  LifeWatch() = default;
  explicit LifeWatch(std::weak_ptr<const char> life) : life_(std::move(life)), watching_(true) {}

  // True only for a watch on an owner whose life has ended; a default watch
  // (a plain object with no liveness) is never destroyed.
  bool destroyed() const { return watching_ && life_.expired(); }

 private:
  std::weak_ptr<const char> life_;
  bool watching_ = false;
};

class LifeToken {
 public:
  LifeToken() : life_(std::make_shared<const char>('\0')) {}
  LifeToken(const LifeToken&) = delete;
  LifeToken& operator=(const LifeToken&) = delete;

  bool alive() const { return life_ != nullptr; }
  void end() { life_.reset(); }
  LifeWatch watch() const { return life_ ? LifeWatch(life_) : LifeWatch(std::weak_ptr<const char>()); }

 private:
  std::shared_ptr<const char> life_;
};

}  // namespace felt
