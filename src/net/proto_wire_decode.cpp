#include "net/proto_wire_decode.h"

#include "net/proto_wire_walk.h"

namespace felt {

Value MessageDefaults::absent(const Value& key, const std::shared_ptr<const TableDefaults>& self) const {
  const FieldSchema* field = schema_.byName(key);
  if (field == nullptr || field->oneof >= 0) return Value();
  if (field->repeated) return Value::table();
  if (field->message == nullptr) return field->defaultValue;
  // A fresh table each read: a default is never shared with a writer.
  auto nested = std::make_shared<Table>();
  nested->setDefaults(std::shared_ptr<const TableDefaults>(self, &field->message->defaults));
  return Value(std::move(nested));
}

Value defaultFieldValue(const FieldSchema& field) {
  if (field.oneof >= 0) return Value();
  if (field.repeated || field.message) return Value::table();
  return field.defaultValue;
}

namespace {

// Builds the C++ message table: the fields on the wire, with the type's
// shared defaults behind them.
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
    // Fields 0..63 already in the table: a first value is appended without
    // looking its key up.
    std::uint64_t held = 0;
  };

  explicit TableSink(const std::shared_ptr<const void>& owner) : owner_(owner) {}

  // Room for one more key: the socket adds the message id to every body.
  Frame openBody(const MessageSchema& schema) { return frameOf(schema, schema.fields.size() + 1); }
  Frame openChild(Frame& parent, const FieldSchema& field, std::size_t fields) {
    if (!field.repeated) {
      // A message that arrives twice is merged into the first.
      Value held = parent.table->rawGet(field.key);
      if (Table* table = held.asTable())
        return {field.message, std::move(held), table, nullptr, nullptr, ~0ull};
    }
    return frameOf(*field.message, fields);
  }
  void closeChild(Frame& parent, Frame& child, const FieldSchema& field) {
    if (!field.map) {
      put(parent, field, std::move(child.message));
      return;
    }
    const MessageSchema& entry = *field.message;
    Value key = child.table->get(entry.fields[0].key);
    Value value = child.table->get(entry.fields[1].key);
    parent.list->set(key, std::move(value));
  }
  void closeBody(Frame& body) { body_ = std::move(body.message); }

  void beginList(Frame& frame, const FieldSchema& field) {
    if (frame.listField == &field) return;
    Value list = frame.table->rawGet(field.key);
    if (!list.isTable()) {
      list = Value::table();
      store(frame, field, list);
    }
    frame.listField = &field;
    frame.list = list.asTable();
  }

  void integer(Frame& frame, const FieldSchema& field, std::int64_t v) { put(frame, field, Value(v)); }
  void number(Frame& frame, const FieldSchema& field, double v) { put(frame, field, Value(v)); }
  void boolean(Frame& frame, const FieldSchema& field, bool v) { put(frame, field, Value(v)); }
  void text(Frame& frame, const FieldSchema& field, std::string_view v) {
    put(frame, field, Value(std::string(v)));
  }

  Value take() { return std::move(body_); }

 private:
  Frame frameOf(const MessageSchema& schema, std::size_t room) const {
    auto table = std::make_shared<Table>();
    table->reserve(room);
    table->setDefaults(std::shared_ptr<const TableDefaults>(owner_, &schema.defaults));
    Table* raw = table.get();
    return {&schema, Value(std::move(table)), raw};
  }
  static void put(Frame& frame, const FieldSchema& field, Value value) {
    if (field.repeated) {
      frame.list->append(std::move(value));
      return;
    }
    // The last member of a oneof on the wire wins.
    if (field.oneof >= 0) {
      for (const FieldSchema& other : frame.schema->fields) {
        if (other.oneof != field.oneof || &other == &field) continue;
        frame.table->set(other.key, Value());
        frame.held &= ~bitOf(frame, other);
      }
    }
    store(frame, field, std::move(value));
  }
  static std::uint64_t bitOf(const Frame& frame, const FieldSchema& field) {
    const auto slot = static_cast<std::size_t>(&field - frame.schema->fields.data());
    return slot < 64 ? std::uint64_t{1} << slot : 0;
  }
  static void store(Frame& frame, const FieldSchema& field, Value value) {
    const std::uint64_t bit = bitOf(frame, field);
    if (bit != 0 && (frame.held & bit) == 0) {
      frame.table->insertNew(field.key, std::move(value));
      frame.held |= bit;
    } else {
      frame.table->set(field.key, std::move(value));
    }
  }

  const std::shared_ptr<const void>& owner_;
  Value body_;
};

}  // namespace

std::optional<Value> decodeWire(const MessageSchema& schema, const std::shared_ptr<const void>& owner,
                                std::string_view bytes, std::string& error) {
  TableSink sink(owner);
  if (!walkWire(schema, bytes, sink, error)) return std::nullopt;
  return sink.take();
}

}  // namespace felt
