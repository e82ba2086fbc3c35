#pragma once

#include <memory>
#include <string>

#include "engine/scene.h"
#include "update/update_services.h"

namespace felt {

// The first scene of every run: the edition's logo for two seconds, then the
// update of the start-up modules, then the login scene those modules bring.
class FirstScene : public Scene {
 public:
  using Ptr = std::shared_ptr<FirstScene>;
  static constexpr const char* kStartModules = "common,login,util";
  static constexpr const char* kResVersion = "1.0.0";
  static constexpr float kLogoSeconds = 2;

  static Ptr create(std::shared_ptr<UpdateServices> services);

  explicit FirstScene(std::shared_ptr<UpdateServices> services);

  std::string getLogoName() const { return services_->branding.getFirstSceneLogoName(); }

 private:
  void onNodeEvent(const std::string& event);
  void showLogo();
  void startUpdate();

  std::shared_ptr<UpdateServices> services_;
};

}  // namespace felt
