#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace felt {

class Table;
using TablePtr = std::shared_ptr<Table>;

// The one dynamic type: message tables, decoded JSON, dump input and anything
// that crosses into scripts. Tables are shared by reference and compared by
// identity, like script tables, so a handler can forward the very table the
// socket decoded.
class Value {
 public:
  enum class Kind { Nil, Boolean, Integer, Number, Text, Table };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(int i) : data_(static_cast<std::int64_t>(i)) {}
  Value(unsigned i) : data_(static_cast<std::int64_t>(i)) {}
  Value(long i) : data_(static_cast<std::int64_t>(i)) {}
  Value(long long i) : data_(static_cast<std::int64_t>(i)) {}
  Value(unsigned long i) : data_(static_cast<std::int64_t>(i)) {}
  Value(unsigned long long i) : data_(static_cast<std::int64_t>(i)) {}
  Value(double d) : data_(d) {}
  Value(float d) : data_(static_cast<double>(d)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(TablePtr t);

  // A new, empty table.
  static Value table();
  // A new table holding the given values at keys 1..n.
  static Value list(std::initializer_list<Value> items);

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool isNil() const { return kind() == Kind::Nil; }
  bool isBoolean() const { return kind() == Kind::Boolean; }
  bool isInteger() const { return kind() == Kind::Integer; }
  bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Number; }
  bool isText() const { return kind() == Kind::Text; }
  bool isTable() const { return kind() == Kind::Table; }
  // Script truthiness: only nil and false are false.
  bool truthy() const { return !isNil() && !(isBoolean() && std::get<bool>(data_) == false); }

  // Typed reads with a fallback for values of another kind.
  bool asBool(bool fallback = false) const {
    const bool* b = std::get_if<bool>(&data_);
    return b ? *b : fallback;
  }
  std::int64_t asInteger(std::int64_t fallback = 0) const;
  double asNumber(double fallback = 0) const;
  // "" unless text
  const std::string& asText() const {
    const std::string* s = std::get_if<std::string>(&data_);
    return s ? *s : emptyText();
  }
  std::string asText(std::string_view fallback) const;
  // nullptr unless table
  Table* asTable() const {
    const TablePtr* t = std::get_if<TablePtr>(&data_);
    return t ? t->get() : nullptr;
  }
  const TablePtr& tableRef() const;

  // Text form as a script's tostring would give it ("nil", "true", "42", "1.5").
  std::string toText() const;

  // Table access; reading a non-table gives nil, writing one does nothing.
  Value get(const Value& key) const;
  Value operator[](const Value& key) const { return get(key); }
  void set(const Value& key, Value value) const;

  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

 private:
  static const std::string& emptyText();

  std::variant<std::monostate, bool, std::int64_t, double, std::string, TablePtr> data_;
};

// What the keys a table lacks read as. Decoded messages share one per type,
// so the defaults of a record cost nothing until they are read.
class TableDefaults {
 public:
  virtual ~TableDefaults() = default;
  // The value absent `key` reads as, or nil; `self` owns this object and
  // lends its life to the defaults of nested tables.
  virtual Value absent(const Value& key, const std::shared_ptr<const TableDefaults>& self) const = 0;
};

struct ValueHash {
  std::size_t operator()(const Value& v) const;
};

// Key order in a table is insertion order; an integral number key is the same
// key as the integer (1.0 and 1 name one slot), as in scripts.
class Table {
 public:
  using Entry = std::pair<Value, Value>;

  Table() = default;
  // A copy of `other` with room for `spare` more keys, for builders that
  // start from a template table.
  Table(const Table& other, std::size_t spare);

  // The value of `key`, or what its defaults give for an absent key.
  Value get(const Value& key) const;
  // The value of `key` if the table holds it; defaults are not consulted.
  Value rawGet(const Value& key) const;
  // Setting nil removes the key.
  void set(const Value& key, Value value);
  bool has(const Value& key) const { return find(key) != nullptr; }
  // Appends at key length()+1.
  void append(Value value);
  // The border of the sequence part: the largest n with keys 1..n all set.
  std::size_t length() const;
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
    indexed_ = false;
    border_ = 0;
  }
  // Room for `n` entries, for builders that know how many keys are coming.
  void reserve(std::size_t n) { entries_.reserve(n); }
  // Adds a key the caller knows is absent, without looking it up: for builders
  // filling a fresh table. Nil keys and values are ignored, as by set.
  void insertNew(const Value& key, Value value) {
    // Text keys need no normalising: the common case stays inline.
    if (key.isText() && !value.isNil() && !indexed_) {
      entries_.emplace_back(key, std::move(value));
      return;
    }
    insertNewKey(key, std::move(value));
  }
  // Entries by position in insertion order, for builders that laid the table
  // out themselves; replacing with nil removes the entry, as set does.
  const Value& valueAt(std::size_t position) const { return entries_[position].second; }
  void replaceAt(std::size_t position, Value value);

  // Iteration and size see the keys held, never the defaults.
  void setDefaults(std::shared_ptr<const TableDefaults> defaults) { defaults_ = std::move(defaults); }
  const std::shared_ptr<const TableDefaults>& defaults() const { return defaults_; }

  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  const Entry* find(const Value& key) const;
  std::ptrdiff_t indexOf(const Value& key) const;
  void rebuildIndex() const;
  void insertNewKey(const Value& key, Value value);

  std::vector<Entry> entries_;
  // Built lazily once a table outgrows a linear scan; dropped on removal.
  mutable std::unordered_map<Value, std::size_t, ValueHash> index_;
  mutable bool indexed_ = false;
  // Keys 1..border_ are all present: where length() resumes its count.
  mutable std::size_t border_ = 0;
  std::shared_ptr<const TableDefaults> defaults_;
};

}  // namespace felt
