/*
 * Converts between JSON text and Value using nlohmann/json. Decoding takes the parser's events one
 * by one, keeping a stack of unfinished containers and attaching each to its parent when it
 * closes; an event that returns false stops the parse. Encoding walks the Value recursively into a
 * library document and prints that. The two are not exact inverses: "[]" decodes to an empty
 * table, which encodes as "{}".
 */
#include "base/json.h"

#include <nlohmann/json.hpp>
#include <unordered_set>
#include <vector>

namespace felt {

namespace {

using Json = nlohmann::json;

// Builds the Value straight from the parser's events: no intermediate
// document, and every limit is checked as the text is read.
class ValueBuilder {
 public:
  explicit ValueBuilder(const JsonLimits& limits) : limits_(limits) {}

  bool null() { return add(Value()); }
  bool boolean(bool b) { return add(Value(b)); }
  bool number_integer(std::int64_t i) { return add(Value(i)); }
  bool number_unsigned(std::uint64_t u) {
    // Value's integers are signed, so 9223372036854775807 stays an integer while anything larger
    // becomes a double and may lose its last digits.
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return add(Value(static_cast<double>(u)));
    return add(Value(static_cast<std::int64_t>(u)));
  }
  bool number_float(double d, const std::string&) { return add(Value(d)); }
  bool string(std::string& s) { return add(Value(std::move(s))); }
  bool binary(std::vector<std::uint8_t>&) { return add(Value()); }
  bool start_object(std::size_t) { return open(false); }
  // The key waits in its own object's entry until the value arrives, so a nested object cannot
  // overwrite it. Keys are not counted as values.
  bool key(std::string& k) {
    open_.back().key = Value(std::move(k));
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(true); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    // A reason set earlier is kept; the parser's own message is not passed on.
    if (error.empty()) error = "not valid JSON";
    return false;
  }

  Value result;
  std::string error;

 private:
  struct Open {
    Value table;
    bool isArray;
    std::int64_t next = 1;  // a null element keeps its slot: later ones keep their index
    Value key;
  };

  // {"a":[1,2]} counts four: the object, the array, and two numbers. With maxValues at 3 it fails
  // on the 2.
  bool counted() {
    if (++values_ <= limits_.maxValues) return true;
    error = "JSON holds more than " + std::to_string(limits_.maxValues) + " values";
    return false;
  }
  bool add(Value v) {
    if (!counted()) return false;
    place(std::move(v));
    return true;
  }
  void place(Value v) {
    if (open_.empty()) {
      result = std::move(v);
    } else if (Open& top = open_.back(); top.isArray) {
      // [5,null,7] puts 7 at index 3. Indexes only grow, so the key is new each time, whereas an
      // object may repeat a key and goes through set.
      top.table.asTable()->insertNew(Value(top.next++), std::move(v));
    } else {
      top.table.set(top.key, std::move(v));
    }
  }
  bool open(bool isArray) {
    if (!counted()) return false;
    // Tested before the push: with maxDepth 1, [1] passes and [[1]] fails at the inner bracket.
    if (static_cast<int>(open_.size()) >= limits_.maxDepth) {
      error = "JSON nested deeper than " + std::to_string(limits_.maxDepth) + " levels";
      return false;
    }
    open_.push_back(Open{Value::table(), isArray, 1, Value()});
    return true;
  }
  bool close() {
    // The table leaves the stack before it is placed, so that place sees the parent, or an empty
    // stack for the outermost container. It was counted when opened.
    Value done = std::move(open_.back().table);
    open_.pop_back();
    place(std::move(done));
    return true;
  }

  const JsonLimits& limits_;
  std::vector<Open> open_;
  std::size_t values_ = 0;
};

// Keys met in the order 1, 2, 3 pass without a length check. Keys inserted as 2, 1 fail at the
// first step and are settled by comparing length with size. An empty table also gives true, so the
// caller tests for that first.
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
      // `open` holds only the tables on the current path. Each is erased on the way out, so a
      // table shared by two siblings is written in full twice.
      if (!open.insert(t).second) return nullptr;
      Json out;
      if (!t->empty() && isSequence(*t)) {
        out = Json::array();
        // Read by index, because iteration order may differ from 1..n.
        for (std::size_t i = 1; i <= t->size(); ++i) {
          out.push_back(toJsonValue(t->get(Value(static_cast<std::int64_t>(i))), open));
        }
      } else {
        out = Json::object();
        // The library's default object sorts its keys, so insertion order does not show in the
        // text.
        for (const auto& [key, value] : *t) out[key.toText()] = toJsonValue(value, open);
      }
      open.erase(t);
      return out;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<Value> parseJson(std::string_view text, std::string* error, const JsonLimits& limits) {
  if (text.size() > limits.maxBytes) {
    if (error) *error = "JSON larger than " + std::to_string(limits.maxBytes) + " bytes";
    return std::nullopt;
  }
  ValueBuilder builder(limits);
  // Text left over after the first complete value also makes the parse fail.
  if (!Json::sax_parse(text.begin(), text.end(), &builder) || !builder.error.empty()) {
    if (error) *error = builder.error.empty() ? "not valid JSON" : builder.error;
    return std::nullopt;
  }
  return std::move(builder.result);
}

// The library prints NaN and infinite numbers as null.
std::string toJson(const Value& value) {
  std::unordered_set<const Table*> open;
  // Texts from outside may hold invalid UTF-8; replace rather than throw.
  return toJsonValue(value, open).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace felt
