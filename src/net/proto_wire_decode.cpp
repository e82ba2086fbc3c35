#include "net/proto_wire_decode.h"

#include <algorithm>
#include <vector>

#include "net/proto_wire_walk.h"

namespace felt {

namespace {

// Room a list of unpacked elements starts with.
constexpr std::size_t kListStart = 4;

// A fresh table laid out like the schema's defaults (entry i is field i),
// with room for `spare` more keys.
TablePtr freshTable(const MessageSchema& schema, std::size_t spare) {
  return std::make_shared<Table>(schema.defaults, spare);
}

// An empty table with room for every field of `schema` and `spare` more keys.
TablePtr emptyTable(const MessageSchema& schema, std::size_t spare) {
  auto table = std::make_shared<Table>();
  table->reserve(schema.fields.size() + spare);
  return table;
}

// Absent nested messages expand into default tables; a type already being
// expanded on the current path gives an empty table, so recursive schemas end.
Value defaultMessageOnPath(const MessageSchema& schema, std::vector<const MessageSchema*>& path);

Value defaultFieldOnPath(const FieldSchema& field, std::vector<const MessageSchema*>& path) {
  if (field.repeated) return Value::table();
  if (field.message) {
    if (std::find(path.begin(), path.end(), field.message) != path.end()) return Value::table();
    return defaultMessageOnPath(*field.message, path);
  }
  return field.defaultValue;
}

Value defaultMessageOnPath(const MessageSchema& schema, std::vector<const MessageSchema*>& path) {
  path.push_back(&schema);
  TablePtr table = freshTable(schema, 0);
  for (std::size_t i : schema.tableFields) table->replaceAt(i, defaultFieldOnPath(schema.fields[i], path));
  path.pop_back();
  return Value(std::move(table));
}

// Builds the C++ message table. Entry i of a message table is field i: the
// walk reports fields in declaration order, so a field's first value is
// appended and a later one replaces its entry in place; no key is looked up.
class TableSink {
 public:
  struct Frame {
    const MessageSchema* schema;
    Value message;  // the table being filled
    Table* table;
    // The list the last values went to: the elements of a repeated field
    // arrive together.
    const FieldSchema* listField = nullptr;
    Table* list = nullptr;
  };

  static Frame openBody(const MessageSchema& schema) {
    // Room for one more key: the socket adds the message id to every body.
    return frameOf(schema, 1);
  }
  static Frame openChild(Frame&, const FieldSchema& field) { return frameOf(*field.message, 0); }
  static void closeChild(Frame& parent, Frame& child, const FieldSchema& field) {
    put(parent, field, std::move(child.message));
  }
  void closeBody(Frame& body) { body_ = std::move(body.message); }

  void absent(Frame& frame, const FieldSchema& field) {
    const std::size_t slot = slotOf(frame, field);
    // Message and repeated fields hold a placeholder among the defaults.
    frame.table->insertNew(field.key, field.repeated || field.message ? defaultFieldValue(field)
                                                                      : frame.schema->defaults.valueAt(slot));
  }
  void beginList(Frame& frame, const FieldSchema& field) {
    if (frame.listField == &field) return;
    const std::size_t slot = slotOf(frame, field);
    if (slot >= frame.table->size() || !frame.table->valueAt(slot).isTable()) {
      Value fresh = Value::table();
      // Most lists are short; room for a few saves the first regrowths.
      fresh.asTable()->reserve(kListStart);
      place(frame, slot, field, std::move(fresh));
    }
    frame.listField = &field;
    frame.list = frame.table->valueAt(slot).asTable();
  }

  void integer(Frame& frame, const FieldSchema& field, std::int64_t v) { put(frame, field, Value(v)); }
  void number(Frame& frame, const FieldSchema& field, double v) { put(frame, field, Value(v)); }
  void boolean(Frame& frame, const FieldSchema& field, bool v) { put(frame, field, Value(v)); }
  void text(Frame& frame, const FieldSchema& field, std::string_view v) {
    put(frame, field, Value(std::string(v)));
  }

  Value take() { return std::move(body_); }

 private:
  static Frame frameOf(const MessageSchema& schema, std::size_t spare) {
    Value message(emptyTable(schema, spare));
    Table* table = message.asTable();
    return {&schema, std::move(message), table};
  }
  static std::size_t slotOf(const Frame& frame, const FieldSchema& field) {
    return static_cast<std::size_t>(&field - frame.schema->fields.data());
  }
  static void place(Frame& frame, std::size_t slot, const FieldSchema& field, Value value) {
    if (slot < frame.table->size()) {
      frame.table->replaceAt(slot, std::move(value));
    } else {
      frame.table->insertNew(field.key, std::move(value));
    }
  }
  static void put(Frame& frame, const FieldSchema& field, Value value) {
    if (field.repeated) {
      frame.list->append(std::move(value));
    } else {
      place(frame, slotOf(frame, field), field, std::move(value));
    }
  }

  Value body_;
};

}  // namespace

std::optional<Value> decodeWire(const MessageSchema& schema, std::string_view bytes, std::string& error) {
  TableSink sink;
  if (!walkWire(schema, bytes, sink, error)) return std::nullopt;
  return sink.take();
}

Value defaultMessage(const MessageSchema& schema) {
  std::vector<const MessageSchema*> path;
  return defaultMessageOnPath(schema, path);
}

Value defaultFieldValue(const FieldSchema& field) {
  std::vector<const MessageSchema*> path;
  return defaultFieldOnPath(field, path);
}

}  // namespace felt
