#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/line_sink.h"
#include "base/value.h"

namespace felt {

// What the login scene of an edition shows.
struct LoginSceneConfig {
  std::string background = "login/login_img_bg.png";
  std::string table = "login/login_img_bg2.png";
  std::string logo = "login/login_img_logoBr.png";
  std::string declaration = "login/login_img_apl1.png";
  double logoOffsetX = 0;
  std::string googlePerson;
  std::string googleLogo;
  friend bool operator==(const LoginSceneConfig&, const LoginSceneConfig&) = default;
};

// Which artwork an edition shows, told apart by the app name the host
// reports. Each table is an ordered list of rules from the build settings;
// the first rule whose text occurs in the app name wins, and a column the
// rule leaves out keeps the default.
//
// Settings: "editions" of gt's extra, an object with the lists "firstScene"
// (match, logo), "updateScene" (match, background, logo) and "loginScene"
// (match, background, table, logo, declaration, logoOffsetX, googlePerson,
// googleLogo).
class Branding {
 public:
  static constexpr const char* kSettingsKey = "editions";
  static constexpr const char* kDefaultFirstSceneLogo = "res/login/logo.jpg";
  static constexpr const char* kDefaultUpdateBackground = "login/login_img_bg.png";
  static constexpr const char* kDefaultUpdateLogo = "login/login_img_logoBr.png";

  // Rules without a match text, or that are not objects, are logged and left
  // out. A rule whose text lies inside a later rule's text is moved behind
  // it, so a general game word never shadows a longer edition name.
  Branding(const Value& editions, std::function<std::string()> appName, LineSink& log);

  std::string getFirstSceneLogoName() const;
  // Background, then logo.
  std::pair<std::string, std::string> getUpdateSceneBgAndLogoName() const;
  LoginSceneConfig getLoginSceneConfig() const;

 private:
  struct Rule {
    std::string match;
    Value columns;
  };
  using Rules = std::vector<Rule>;
  static Rules readRules(const Value& list, const char* table, LineSink& log);
  // The winning rule's columns; nil for the default row.
  Value lookup(const Rules& rules) const;

  std::function<std::string()> appName_;
  Rules firstScene_;
  Rules updateScene_;
  Rules loginScene_;
};

}  // namespace felt
