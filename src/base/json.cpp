#include "base/json.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

namespace felt {

namespace {

using Json = nlohmann::json;

// Values are built and freed recursively, so nesting from outside is capped
// far above any real document and far below what the stack holds.
constexpr int kMaxDepth = 512;

// True when arrays and objects nest deeper than kMaxDepth; brackets inside
// strings do not count.
bool nestsTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

Value fromJson(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return Value();
    case Json::value_t::boolean:
      return Value(j.get<bool>());
    case Json::value_t::number_integer:
      return Value(j.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<double>(u));
      return Value(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float:
      return Value(j.get<double>());
    case Json::value_t::string:
      return Value(j.get<std::string>());
    case Json::value_t::array: {
      Value t = Value::table();
      std::int64_t i = 1;
      // A null element keeps its slot empty but later elements keep their index.
      for (const Json& item : j) t.set(Value(i++), fromJson(item));
      return t;
    }
    case Json::value_t::object: {
      Value t = Value::table();
      for (auto it = j.begin(); it != j.end(); ++it) t.set(Value(it.key()), fromJson(it.value()));
      return t;
    }
    case Json::value_t::binary:
      return Value();
  }
  return Value();
}

bool isSequence(const Table& t) {
  std::int64_t expected = 1;
  for (const auto& [key, value] : t) {
    (void)value;
    if (!key.isInteger()) return false;
    if (key.asInteger() != expected++) {
      // Keys may be out of insertion order; fall back to a full check.
      std::size_t n = t.length();
      return n == t.size();
    }
  }
  return true;
}

Json toJsonValue(const Value& v, std::unordered_set<const Table*>& open) {
  switch (v.kind()) {
    case Value::Kind::Nil:
      return nullptr;
    case Value::Kind::Boolean:
      return v.asBool();
    case Value::Kind::Integer:
      return v.asInteger();
    case Value::Kind::Number:
      return v.asNumber();
    case Value::Kind::Text:
      return v.asText();
    case Value::Kind::Table: {
      const Table* t = v.asTable();
      if (!open.insert(t).second) return nullptr;
      Json out;
      if (!t->empty() && isSequence(*t)) {
        out = Json::array();
        for (std::size_t i = 1; i <= t->size(); ++i) {
          out.push_back(toJsonValue(t->get(Value(static_cast<std::int64_t>(i))), open));
        }
      } else {
        out = Json::object();
        for (const auto& [key, value] : *t) out[key.toText()] = toJsonValue(value, open);
      }
      open.erase(t);
      return out;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<Value> parseJson(std::string_view text, std::string* error) {
  if (nestsTooDeep(text)) {
    if (error) *error = "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return std::nullopt;
  }
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = "not valid JSON";
    return std::nullopt;
  }
  return fromJson(j);
}

std::string toJson(const Value& value) {
  std::unordered_set<const Table*> open;
  // Texts from outside may hold invalid UTF-8; replace rather than throw.
  return toJsonValue(value, open).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace felt
