#include "base/trace.h"

#include <cmath>
#include <fmt/format.h>

#include "base/json.h"

namespace felt {

bool Trace::open(const std::string& path) {
  out_.open(path, std::ios::out | std::ios::trunc);
  return out_.is_open();
}

void Trace::close() { out_.close(); }

void Trace::emit(std::string_view kind, const Value& fields) {
  if (!out_.is_open()) return;
  double t = now_ ? now_() : 0.0;
  std::string line = fmt::format("{{\"t\":{:.3f},\"kind\":{}", t, toJson(Value(kind)));
  if (const Table* table = fields.asTable()) {
    for (const auto& [key, value] : *table) {
      line += fmt::format(",{}:{}", toJson(Value(key.toText())), toJson(value));
    }
  }
  line += "}\n";
  out_ << line;
  out_.flush();
}

}  // namespace felt
