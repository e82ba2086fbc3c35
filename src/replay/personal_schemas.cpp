/*
 * Finds out whether a message type can hold a personal text by walking its fields and the types
 * nested in them, depth first, stopping at the first hit. The answers are cached by schema
 * address, which holds good only within one generation of the codec's schemas.
 */
#include "replay/personal_schemas.h"

#include <unordered_set>

#include "core/dump_mask.h"
#include "net/proto_codec.h"

namespace felt::replay {

bool PersonalSchemas::holdsPersonalData(const MessageSchema& schema) {
  if (generation_ != ProtoCodec::schemaGeneration()) {
    generation_ = ProtoCodec::schemaGeneration();
    known_.clear();
  }
  const auto at = known_.find(&schema);
  if (at != known_.end()) return at->second;
  std::unordered_set<const MessageSchema*> seen;
  const bool holds = walk(schema, seen);
  // Only the type asked about is stored: within the walk a false may just mean that the type was
  // met before.
  known_.emplace(&schema, holds);
  return holds;
}

bool PersonalSchemas::walk(const MessageSchema& schema, std::unordered_set<const MessageSchema*>& seen) {
  // Every type reachable is looked at once: a type that nests itself adds nothing new.
  if (!seen.insert(&schema).second) return false;
  for (const FieldSchema& field : schema.fields) {
    const bool text = field.kind == FieldKind::String || field.kind == FieldKind::Bytes;
    if (text && personalField(field.name) != PersonalField::None) return true;
    if (field.message && walk(*field.message, seen)) return true;
  }
  return false;
}

}  // namespace felt::replay
