#include "core/dump.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "core/dump_mask.h"

namespace felt {

namespace {

std::string shown(const Value& v) {
  return v.isText() ? "\"" + v.asText() + "\"" : v.toText();
}

bool keyBefore(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) return a.asNumber() < b.asNumber();
  return a.toText() < b.toText();
}

// Mixed number and text keys can make that order inconsistent (2 < 10 by
// value, 10 < "1a" and "1a" < 2 by text); a merge sort stays in bounds and
// finishes whatever the comparisons say, where std::sort may not.
void mergeSort(std::vector<Value>& keys, std::vector<Value>& buffer, std::size_t from, std::size_t to) {
  if (to - from < 2) return;
  std::size_t mid = from + (to - from) / 2;
  mergeSort(keys, buffer, from, mid);
  mergeSort(keys, buffer, mid, to);
  std::size_t i = from, j = mid, k = from;
  while (i < mid && j < to) buffer[k++] = keyBefore(keys[j], keys[i]) ? keys[j++] : keys[i++];
  while (i < mid) buffer[k++] = keys[i++];
  while (j < to) buffer[k++] = keys[j++];
  std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(from),
            buffer.begin() + static_cast<std::ptrdiff_t>(to),
            keys.begin() + static_cast<std::ptrdiff_t>(from));
}

class Dumper {
 public:
  explicit Dumper(double nesting) : nesting_(nesting) {}

  void render(const Value& value, const Value& description, const std::string& indent, int level,
              std::size_t keyWidth) {
    const std::string label = shown(description);
    const std::string align(keyWidth > label.size() ? keyWidth - label.size() : 0, ' ');
    const Table* table = value.asTable();
    if (!table) {
      lines.push_back(indent + label + align + " = " + shown(value));
      return;
    }
    if (!seen_.insert(table).second) {
      lines.push_back(indent + label + align + " = *REF*");
      return;
    }
    if (level > nesting_) {
      lines.push_back(indent + label + " = *MAX NESTING*");
      return;
    }
    lines.push_back(indent + label + " = {");
    std::vector<Value> keys;
    keys.reserve(table->size());
    std::size_t width = 0;
    for (const auto& [key, entry] : *table) {
      keys.push_back(key);
      width = std::max(width, shown(key).size());
    }
    std::vector<Value> buffer(keys.size());
    mergeSort(keys, buffer, 0, keys.size());
    for (const Value& key : keys) {
      const Value entry = table->get(key);
      const std::optional<Value> masked = maskedField(key, entry);
      render(masked ? *masked : entry, key, indent + "    ", level + 1, width);
    }
    lines.push_back(indent + "}");
  }

  std::vector<std::string> lines;

 private:
  double nesting_;
  std::unordered_set<const Table*> seen_;
};

}  // namespace

std::vector<std::string> dumpLines(const Value& value, const Value& description, const Value& nesting) {
  // Each level is a native stack frame; a script-built chain thousands deep
  // must not overflow the stack, so no limit goes beyond kDeepest.
  constexpr double kDeepest = 1000;
  Dumper dumper(nesting.isNumber() ? std::min(nesting.asNumber(), kDeepest) : 6);
  dumper.render(value, description.isNil() ? Value("<var>") : description, "- ", 1, 0);
  return std::move(dumper.lines);
}

}  // namespace felt
