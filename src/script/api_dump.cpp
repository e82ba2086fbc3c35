#include "script/api_dump.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "script/lua_runtime.h"
#include "script/script_host.h"

namespace felt::script {

namespace {

// A lookup table's entries as [key, value] texts, numeric keys first by
// value, then text keys in byte order; nested tables are not listed.
nlohmann::ordered_json contentsOf(const Table& table) {
  std::vector<std::pair<Value, Value>> entries;
  for (const auto& [key, item] : table) {
    if (!item.isTable()) entries.emplace_back(key, item);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    if (a.first.isNumber() != b.first.isNumber()) return a.first.isNumber();
    if (a.first.isNumber()) return a.first.asNumber() < b.first.asNumber();
    return a.first.toText() < b.first.toText();
  });
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const auto& [key, item] : entries) {
    rows.push_back({key.toText(), item.isText() ? "\"" + item.asText() + "\"" : item.toText()});
  }
  return rows;
}

}  // namespace

std::string apiJson(ScriptHost& host) {
  std::vector<detail::ApiEntry> entries = host.runtime().api;
  std::stable_sort(entries.begin(), entries.end(), [](const detail::ApiEntry& a, const detail::ApiEntry& b) {
    return std::tie(a.path, a.name) < std::tie(b.path, b.name);
  });
  // A name published twice (a method added to a class by another file) is listed once.
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const detail::ApiEntry& a, const detail::ApiEntry& b) {
                              return a.path == b.path && a.name == b.name;
                            }),
                entries.end());
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  for (const detail::ApiEntry& entry : entries) {
    nlohmann::ordered_json item;
    item["path"] = entry.path;
    item["name"] = entry.name;
    item["kind"] = entry.kind;
    if (!entry.signature.empty()) item["signature"] = entry.signature;
    if (!entry.base.empty()) item["base"] = entry.base;
    item["doc"] = entry.doc;
    if (const Table* table = entry.contents.asTable(); table && !table->empty()) {
      item["contents"] = contentsOf(*table);
    }
    names.push_back(std::move(item));
  }
  nlohmann::ordered_json root;
  root["names"] = std::move(names);
  return root.dump(1);
}

}  // namespace felt::script
