#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/widgets/button.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/text.h"
#include "update/update_services.h"

namespace felt {

// The full-window panel shown when a module cannot be brought up to date:
// it fetches the update configuration and offers its client-package link in
// the system browser.
class UpdateFail : public LayerColor {
 public:
  using Ptr = std::shared_ptr<UpdateFail>;
  static constexpr const char* kLayout = "rloading/rfailedtoload.csb";
  static constexpr const char* kWaiting = "Please waiting ...";
  static constexpr const char* kReady = "Download now!";
  static constexpr const char* kNoNetwork = "Please check network work fine!";
  static constexpr double kConfigTimeout = 5;
  // Larger than any configuration file could be.
  static constexpr std::uint64_t kMaxConfigBytes = 1 << 20;

  static Ptr create(std::shared_ptr<UpdateServices> services);

  explicit UpdateFail(std::shared_ptr<UpdateServices> services) : services_(std::move(services)) {}

  const std::string& downloadUrl() const { return url_; }
  // Null when the layout lacks them.
  Text* link() const { return link_; }
  Button* linkButton() const { return button_; }

 private:
  void setLink(const std::string& text);

  std::shared_ptr<UpdateServices> services_;
  std::string url_;
  Text* link_ = nullptr;
  Button* button_ = nullptr;
};

}  // namespace felt
