/*
 * Chooses an edition's artwork by searching the app name for rule texts. The constructor turns
 * three settings lists into rules once, dropping unusable entries and putting a longer text ahead
 * of one it contains. After that the getters only read: each asks for the app name anew, takes the
 * first matching rule and fills the columns it lacks from defaults.
 */
#include "update/branding.h"

#include <fmt/format.h>

namespace felt {

namespace {

// A column holding something other than text, such as a number, counts as left out.
std::string textOr(const Value& columns, const char* key, const std::string& fallback) {
  const Value v = columns.get(key);
  return v.isText() ? v.asText() : fallback;
}

}  // namespace

Branding::Branding(const Value& editions, std::function<std::string()> appName, LineSink& log)
    : appName_(std::move(appName)),
      firstScene_(readRules(editions.get("firstScene"), "firstScene", log)),
      updateScene_(readRules(editions.get("updateScene"), "updateScene", log)),
      loginScene_(readRules(editions.get("loginScene"), "loginScene", log)) {}

Branding::Rules Branding::readRules(const Value& list, const char* table, LineSink& log) {
  Rules rules;
  const Table* entries = list.asTable();
  // Anything but a table yields no rules, so every lookup in this list falls through to the
  // defaults.
  if (!entries) return rules;
  for (std::size_t i = 1; i <= entries->length(); ++i) {
    const Value rule = entries->get(Value(i));
    const Value match = rule.get("match");
    if (!rule.isTable() || !match.isText() || match.asText().empty()) {
      log.line(fmt::format("editions: rule {} of {} has no match text; left out", i, table));
      continue;
    }
    rules.push_back({match.asText(), rule});
  }
  // Longer names first: a rule must not stand before one whose text holds it.
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // Poker, Slots, Poker Gold becomes Poker Gold, Poker, Slots. Equal texts are not moved past
    // each other, so of two duplicates the earlier one wins.
    for (std::size_t j = i + 1; j < rules.size(); ++j) {
      if (rules[j].match != rules[i].match && rules[j].match.find(rules[i].match) != std::string::npos) {
        // Logged before the move, after which rules[j] no longer holds its text.
        log.line(fmt::format("editions: {} rule \"{}\" moved before \"{}\"", table, rules[j].match,
                             rules[i].match));
        Rule longer = std::move(rules[j]);
        rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(j));
        rules.insert(rules.begin() + static_cast<std::ptrdiff_t>(i), std::move(longer));
        // The loop's increment resumes at i + 1. Each move puts a strictly longer text at i, so
        // the restarts come to an end.
        j = i;  // look again from the rule now at i
      }
    }
  }
  return rules;
}

Value Branding::lookup(const Rules& rules) const {
  const std::string name = appName_ ? appName_() : std::string();
  if (name.empty()) return Value();
  for (const Rule& rule : rules) {
    // readRules lets no empty match through; one would occur in every name and hide the rules
    // after it.
    if (name.find(rule.match) != std::string::npos) return rule.columns;
  }
  return Value();
}

std::string Branding::getFirstSceneLogoName() const {
  return textOr(lookup(firstScene_), "logo", kDefaultFirstSceneLogo);
}

std::pair<std::string, std::string> Branding::getUpdateSceneBgAndLogoName() const {
  const Value rule = lookup(updateScene_);
  return {textOr(rule, "background", kDefaultUpdateBackground), textOr(rule, "logo", kDefaultUpdateLogo)};
}

LoginSceneConfig Branding::getLoginSceneConfig() const {
  const Value rule = lookup(loginScene_);
  LoginSceneConfig config;
  config.background = textOr(rule, "background", config.background);
  config.table = textOr(rule, "table", config.table);
  config.logo = textOr(rule, "logo", config.logo);
  config.declaration = textOr(rule, "declaration", config.declaration);
  config.logoOffsetX = rule.get("logoOffsetX").asNumber(config.logoOffsetX);
  config.googlePerson = textOr(rule, "googlePerson", config.googlePerson);
  config.googleLogo = textOr(rule, "googleLogo", config.googleLogo);
  return config;
}

}  // namespace felt
