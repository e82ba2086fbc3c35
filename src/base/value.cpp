/*
 * Implements the dynamic value and the table behind it. Typed reads unwrap the variant or give a
 * fallback, and table calls on a value pass through to the shared Table. A Table keeps its entries
 * in a vector; get, set and has find their slot through indexOf, which tries the place a sequence
 * key would take, then scans or, above 32 entries, uses a hash index. That index and border_ are
 * derived from entries_, so whatever adds or removes entries must keep them true.
 */
#include "base/value.h"

#include <fmt/format.h>

#include <cmath>

namespace felt {

namespace {

// Accessors that return a reference need something that outlives the call when the value is of
// another kind.
const std::string kEmptyText;
const TablePtr kNoTable;
// Comparing short keys beats building a hash index until tables grow past
// the size of most messages.
constexpr std::size_t kLinearScanLimit = 32;

// Integral doubles are the same key as the integer.
Value normalizedKey(const Value& key) {
  if (key.kind() == Value::Kind::Number) {
    double d = key.asNumber();
    // So 3.0 becomes 3, while 2.5, NaN and the infinities stay doubles. The bound lies below 2^53,
    // where integral doubles still convert without loss.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) {
      return Value(static_cast<std::int64_t>(d));
    }
  }
  return key;
}

}  // namespace

// A null pointer leaves the value nil instead of making a table with nothing behind it.
Value::Value(TablePtr t) {
  if (t) data_ = std::move(t);
}

Value Value::table() {
  return Value(std::make_shared<Table>());
}

Value Value::list(std::initializer_list<Value> items) {
  Value v = table();
  // append skips nil, so the items 1, nil, 2 end up at keys 1 and 2 with no gap.
  for (const Value& item : items) v.asTable()->append(item);
  return v;
}

std::int64_t Value::asInteger(std::int64_t fallback) const {
  if (const std::int64_t* i = std::get_if<std::int64_t>(&data_)) return *i;
  if (const double* d = std::get_if<double>(&data_)) {
    // The cast truncates toward zero: 2.7 gives 2 and -2.7 gives -2. NaN and the infinities take
    // the fallback.
    if (std::isfinite(*d)) return static_cast<std::int64_t>(*d);
  }
  return fallback;
}

double Value::asNumber(double fallback) const {
  if (const std::int64_t* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
  if (const double* d = std::get_if<double>(&data_)) return *d;
  return fallback;
}

const std::string& Value::emptyText() {
  return kEmptyText;
}

std::string Value::asText(std::string_view fallback) const {
  if (const std::string* s = std::get_if<std::string>(&data_)) return *s;
  return std::string(fallback);
}

const TablePtr& Value::tableRef() const {
  if (const TablePtr* t = std::get_if<TablePtr>(&data_)) return *t;
  return kNoTable;
}

std::string Value::toText() const {
  switch (kind()) {
    case Kind::Nil:
      return "nil";
    case Kind::Boolean:
      return std::get<bool>(data_) ? "true" : "false";
    case Kind::Integer:
      return std::to_string(std::get<std::int64_t>(data_));
    case Kind::Number: {
      double d = std::get<double>(data_);
      // Whole doubles keep their ".0", so 3.0 reads "3.0" where the integer reads "3".
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e16) return fmt::format("{:.1f}", d);
      return fmt::format("{:.14g}", d);
    }
    case Kind::Text:
      return std::get<std::string>(data_);
    case Kind::Table:
      return fmt::format("table: {}", static_cast<const void*>(asTable()));
  }
  return "nil";
}

Value Value::get(const Value& key) const {
  if (Table* t = asTable()) return t->get(key);
  return Value();
}

// Const because the change lands in the shared table, where other values holding it see it too,
// and not in this handle.
void Value::set(const Value& key, Value value) const {
  if (Table* t = asTable()) t->set(key, std::move(value));
}

bool operator==(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) {
    // Two integers are compared exactly, since as doubles 2^53 and 2^53+1 would look equal. A
    // mixed pair goes through double, so 1 equals 1.0.
    if (a.isInteger() && b.isInteger()) return a.asInteger() == b.asInteger();
    return a.asNumber() == b.asNumber();
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Nil:
      return true;
    case Value::Kind::Boolean:
      return a.asBool() == b.asBool();
    case Value::Kind::Text:
      return a.asText() == b.asText();
    case Value::Kind::Table:
      return a.asTable() == b.asTable();
    default:
      return false;
  }
}

// Integer 1 and double 1.0 compare equal but go through different hash functions, so keys must be
// normalised before they reach index_.
std::size_t ValueHash::operator()(const Value& v) const {
  switch (v.kind()) {
    case Value::Kind::Nil:
      return 0;
    case Value::Kind::Boolean:
      return v.asBool() ? 1 : 2;
    case Value::Kind::Integer:
      return std::hash<std::int64_t>()(v.asInteger());
    case Value::Kind::Number:
      return std::hash<double>()(v.asNumber());
    case Value::Kind::Text:
      return std::hash<std::string>()(v.asText());
    case Value::Kind::Table:
      return std::hash<const void*>()(v.asTable());
  }
  return 0;
}

std::ptrdiff_t Table::indexOf(const Value& rawKey) const {
  // Only float keys need normalising; text keys are looked up without a copy.
  Value normalized;
  if (rawKey.kind() == Value::Kind::Number) normalized = normalizedKey(rawKey);
  const Value& key = rawKey.kind() == Value::Kind::Number ? normalized : rawKey;
  // Sequences are usually stored in order: key k sits at slot k-1.
  if (key.isInteger()) {
    std::int64_t k = key.asInteger();
    if (k >= 1 && static_cast<std::size_t>(k) <= entries_.size()) {
      const Entry& e = entries_[static_cast<std::size_t>(k - 1)];
      // The slot has to be checked: if "name" was inserted before key 1, slot 0 holds text and the
      // search goes on below.
      if (e.first.isInteger() && e.first.asInteger() == k) return k - 1;
    }
  }
  if (entries_.size() > kLinearScanLimit) {
    if (!indexed_) rebuildIndex();
    auto it = index_.find(key);
    return it == index_.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
  }
  if (key.isText()) {
    // Message tables are keyed by field names: compare text directly.
    const std::string& text = key.asText();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Value& k = entries_[i].first;
      if (k.isText() && k.asText() == text) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].first == key) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

void Table::rebuildIndex() const {
  index_.clear();
  // emplace keeps the first slot if a key occurs twice, which is also the one a linear scan would
  // find.
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  indexed_ = true;
}

const Table::Entry* Table::find(const Value& key) const {
  std::ptrdiff_t i = indexOf(key);
  return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)];
}

Value Table::get(const Value& key) const {
  const Entry* e = find(key);
  if (e) return e->second;
  return defaults_ ? defaults_->absent(key, defaults_) : Value();
}

Value Table::rawGet(const Value& key) const {
  const Entry* e = find(key);
  return e ? e->second : Value();
}

void Table::set(const Value& rawKey, Value value) {
  if (rawKey.isNil()) return;
  // NaN never equals itself, so an entry stored under it could not be found again.
  if (rawKey.kind() == Value::Kind::Number && std::isnan(rawKey.asNumber())) return;
  std::ptrdiff_t i = indexOf(rawKey);
  if (value.isNil()) {
    if (i >= 0) {
      const Value& key = entries_[static_cast<std::size_t>(i)].first;
      // Removing 3 from keys 1..5 lowers border_ from 5 to 2. This happens before the erase, which
      // invalidates the reference to the key.
      if (key.isInteger() && key.asInteger() >= 1 && static_cast<std::size_t>(key.asInteger()) <= border_) {
        border_ = static_cast<std::size_t>(key.asInteger()) - 1;
      }
      entries_.erase(entries_.begin() + i);
      // Erasing moves later entries down a slot, so indexed positions would be wrong; the next
      // lookup that needs an index rebuilds it.
      indexed_ = false;
      index_.clear();
    }
    return;
  }
  if (i >= 0) {
    entries_[static_cast<std::size_t>(i)].second = std::move(value);
    return;
  }
  // border_ may lag behind a new key, because length() counts on from it.
  entries_.emplace_back(normalizedKey(rawKey), std::move(value));
  if (indexed_) index_.emplace(entries_.back().first, entries_.size() - 1);
}

// The index is not copied: the new table starts without one and builds it when a lookup needs it.
Table::Table(const Table& other, std::size_t spare) : border_(other.border_), defaults_(other.defaults_) {
  entries_.reserve(other.entries_.size() + spare);
  entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
}

// Takes what the inline path leaves: keys that are not text, nil values, and tables whose index
// must learn the new slot.
void Table::insertNewKey(const Value& key, Value value) {
  if (key.isNil() || value.isNil()) return;
  if (key.kind() == Value::Kind::Number) {
    if (std::isnan(key.asNumber())) return;
    entries_.emplace_back(normalizedKey(key), std::move(value));
  } else {
    entries_.emplace_back(key, std::move(value));
  }
  if (indexed_) index_.emplace(entries_.back().first, entries_.size() - 1);
}

// The position must be below size(). Removal goes through set so that border_ and the index are
// updated.
void Table::replaceAt(std::size_t position, Value value) {
  if (value.isNil()) {
    set(entries_[position].first, Value());
    return;
  }
  entries_[position].second = std::move(value);
}

void Table::append(Value value) {
  if (value.isNil()) return;
  // length() has just found key n+1 absent.
  const std::size_t n = length();
  insertNew(Value(static_cast<std::int64_t>(n + 1)), std::move(value));
  // A lower bound is enough: with keys 1, 2 and 4, appending fills 3 and stores 3 here, and the
  // next length() counts on to 4.
  border_ = n + 1;
}

std::size_t Table::length() const {
  // When every entry is one of the keys 1..border_, border_+1 is absent.
  if (border_ == entries_.size()) return border_;
  // Keys 1..border_ are known present, so appending n items costs O(n).
  std::size_t n = border_;
  while (has(Value(static_cast<std::int64_t>(n + 1)))) ++n;
  border_ = n;
  return n;
}

}  // namespace felt
