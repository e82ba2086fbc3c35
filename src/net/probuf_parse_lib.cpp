/*
 * Fills a decoded message table in place so that its absent fields hold explicit values.
 * parseProbufMsg finds the schema by type name and makeExplicit walks fields, nested messages and
 * list items recursively. Two limits end the walk: the path of types being expanded, and a depth
 * cap for tables that contain themselves.
 */
#include "net/probuf_parse_lib.h"

#include <algorithm>
#include <string>
#include <vector>

#include "net/proto_wire_decode.h"

namespace felt {

namespace {

// A table that holds itself must not send the walk round for ever.
constexpr int kMaxDepth = 100;

// `path` holds the types being made explicit: an absent message of one of
// them stays absent, so a type that holds itself ends.
void makeExplicit(const MessageSchema& schema, Table& message, int depth,
                  std::vector<const MessageSchema*>& path) {
  if (depth >= kMaxDepth) return;
  path.push_back(&schema);
  for (const FieldSchema& field : schema.fields) {
    // The raw read tells a field that is really absent from one the table's defaults would answer
    // for.
    Value value = message.rawGet(field.key);
    if (value.isNil()) {
      // If type A has a field of type A, an absent one stays absent, but a present one is still
      // walked.
      const bool recursive = field.message && !field.repeated &&
                             std::find(path.begin(), path.end(), field.message) != path.end();
      if (recursive) continue;
      value = message.defaults() ? message.get(field.key) : defaultFieldValue(field);
      if (value.isNil()) continue;  // another member of its oneof
      message.set(field.key, value);
    }
    if (field.message == nullptr || field.map) continue;
    Table* table = value.asTable();
    if (table == nullptr) continue;
    if (!field.repeated) {
      makeExplicit(*field.message, *table, depth + 1, path);
      continue;
    }
    for (std::size_t i = 1; i <= table->length(); ++i) {
      if (Table* item = table->get(static_cast<std::int64_t>(i)).asTable()) {
        makeExplicit(*field.message, *item, depth + 1, path);
      }
    }
  }
  path.pop_back();
}

}  // namespace

ProbufParseLib::ProbufParseLib(const ProtoCodec& codec, LineSink& log, std::function<bool()> loggingOn)
    : codec_(codec), log_(log), loggingOn_(std::move(loggingOn)) {}

Value ProbufParseLib::baseMsgLib() const {
  Value lib = Value::table();
  for (const MessageSchema* schema : codec_.schemas()) {
    Value row = Value::table();
    std::int64_t ordinal = 1;
    // The ordinal is the position, not the wire number: fields declared as a = 5, b = 2 give a 1
    // and b 2.
    for (const FieldSchema& field : schema->fields) row.set(field.key, ordinal++);
    lib.set(schema->fullName, row);
  }
  return lib;
}

void ProbufParseLib::parseProbufMsg(const Value& msgTbl, std::string_view msgBodyName) const {
  // An empty loggingOn_ counts as off.
  if (!loggingOn_ || !loggingOn_()) return;
  Table* message = msgTbl.asTable();
  if (message == nullptr) return;
  const MessageSchema* schema = codec_.schema(msgBodyName);
  if (schema == nullptr) {
    log_.line(std::string("@@@@@@ >>> 警告！！！ 不能保证字段是否缺失, 未配置自动解析包体名称:") +
              std::string(msgBodyName));
    log_.line("");
    return;
  }
  std::vector<const MessageSchema*> path;
  makeExplicit(*schema, *message, 0, path);
}

}  // namespace felt
