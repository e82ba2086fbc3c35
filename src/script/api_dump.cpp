/*
 * Turns the runtime's list of published script names into JSON text. It sorts a copy by path and
 * name, drops repeats and writes one object per entry, so the order of distinct names does not
 * depend on when they were registered.
 */
#include "script/api_dump.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "script/lua_runtime.h"
#include "script/script_host.h"

namespace felt::script {

std::string apiJson(ScriptHost& host) {
  std::vector<detail::ApiEntry> entries = host.runtime().api;
  // Sorting puts repeats side by side, as unique needs, and stability makes the earliest
  // registered one survive.
  std::stable_sort(entries.begin(), entries.end(), [](const detail::ApiEntry& a, const detail::ApiEntry& b) {
    return std::tie(a.path, a.name) < std::tie(b.path, b.name);
  });
  // A name published twice (a method added to a class by another file) is listed once.
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const detail::ApiEntry& a, const detail::ApiEntry& b) {
                              return a.path == b.path && a.name == b.name;
                            }),
                entries.end());
  // ordered_json keeps fields in insertion order instead of sorting them by key.
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  for (const detail::ApiEntry& entry : entries) {
    nlohmann::ordered_json item;
    item["path"] = entry.path;
    item["name"] = entry.name;
    item["kind"] = entry.kind;
    // Empty signatures and bases are left out, whereas "doc" is written even when empty.
    if (!entry.signature.empty()) item["signature"] = entry.signature;
    if (!entry.base.empty()) item["base"] = entry.base;
    item["doc"] = entry.doc;
    names.push_back(std::move(item));
  }
  nlohmann::ordered_json root;
  root["names"] = std::move(names);
  return root.dump(1);
}

}  // namespace felt::script
