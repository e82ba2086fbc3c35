/*
 * Turns .proto text or serialized descriptor sets into the MessageSchema tables that encoding and
 * decoding run on. Both kinds of input end in registerFiles, which skips unchanged files and then
 * either adds the rest to the current registry or builds a whole new one and swaps it in.
 * buildInOrder builds imports before the files that need them, and Registry::addFile converts each
 * built file's types into schemas. Encode and decode look a type up by name, run the wire
 * functions and log one line on refusal.
 */
#include "net/proto_codec.h"

#include <fmt/format.h>
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "net/proto_replace.h"
#include "net/proto_wire_decode.h"
#include "net/proto_wire_encode.h"

namespace felt {

namespace pb = google::protobuf;

namespace {

// Dense field-number lookup up to this number; rarer, larger numbers use a map.
constexpr std::uint32_t kDenseFieldLimit = 1024;

// The transparent hash lets byName be searched with a string_view, without making a std::string
// for each lookup.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

FieldKind kindOf(pb::FieldDescriptor::Type type) {
  using F = pb::FieldDescriptor;
  switch (type) {
    case F::TYPE_INT32:
      return FieldKind::Int32;
    case F::TYPE_INT64:
      return FieldKind::Int64;
    case F::TYPE_UINT32:
      return FieldKind::UInt32;
    case F::TYPE_UINT64:
      return FieldKind::UInt64;
    case F::TYPE_SINT32:
      return FieldKind::SInt32;
    case F::TYPE_SINT64:
      return FieldKind::SInt64;
    case F::TYPE_FIXED32:
      return FieldKind::Fixed32;
    case F::TYPE_FIXED64:
      return FieldKind::Fixed64;
    case F::TYPE_SFIXED32:
      return FieldKind::SFixed32;
    case F::TYPE_SFIXED64:
      return FieldKind::SFixed64;
    case F::TYPE_BOOL:
      return FieldKind::Bool;
    case F::TYPE_ENUM:
      return FieldKind::Enum;
    case F::TYPE_FLOAT:
      return FieldKind::Float;
    case F::TYPE_DOUBLE:
      return FieldKind::Double;
    case F::TYPE_STRING:
      return FieldKind::String;
    case F::TYPE_BYTES:
      return FieldKind::Bytes;
    case F::TYPE_MESSAGE:
      return FieldKind::Message;
    case F::TYPE_GROUP:
      return FieldKind::Group;
  }
  return FieldKind::Int32;
}

Value defaultOf(const pb::FieldDescriptor& f) {
  using C = pb::FieldDescriptor;
  switch (f.cpp_type()) {
    case C::CPPTYPE_INT32:
      return Value(static_cast<std::int64_t>(f.default_value_int32()));
    case C::CPPTYPE_INT64:
      return Value(static_cast<std::int64_t>(f.default_value_int64()));
    case C::CPPTYPE_UINT32:
      return Value(static_cast<std::int64_t>(f.default_value_uint32()));
    // Values above the signed 64-bit range come out negative: 18446744073709551615 becomes -1.
    case C::CPPTYPE_UINT64:
      return Value(static_cast<std::int64_t>(f.default_value_uint64()));
    case C::CPPTYPE_DOUBLE:
      return Value(f.default_value_double());
    case C::CPPTYPE_FLOAT:
      return Value(static_cast<double>(f.default_value_float()));
    case C::CPPTYPE_BOOL:
      return Value(f.default_value_bool());
    case C::CPPTYPE_ENUM:
      return Value(static_cast<std::int64_t>(f.default_value_enum()->number()));
    case C::CPPTYPE_STRING:
      return Value(f.default_value_string());
    // Nil here means that a message field has no default.
    case C::CPPTYPE_MESSAGE:
      return Value();
  }
  return Value();
}

FieldSchema fieldSchemaOf(const pb::FieldDescriptor& f) {
  FieldSchema s;
  s.name = f.name();
  s.key = Value(s.name);
  s.number = static_cast<std::uint32_t>(f.number());
  s.kind = kindOf(f.type());
  s.repeated = f.is_repeated();
  s.packed = f.is_packed();
  // True for plain proto3 scalars, where a field set to its default cannot be told from an unset
  // one. Messages, oneof members and `optional` fields have presence.
  s.implicitPresence = !f.is_repeated() && !f.has_presence();
  if (!s.repeated) s.defaultValue = defaultOf(f);
  if (const pb::EnumDescriptor* e = f.enum_type()) {
    for (int i = 0; i < e->value_count(); ++i)
      s.enumValues.emplace_back(e->value(i)->name(), e->value(i)->number());
    // Enums of proto2 files are closed.
    s.closedEnum = e->file()->syntax() == pb::FileDescriptor::SYNTAX_PROTO2;
  }
  // The "real" variant leaves out the synthetic oneof that protobuf wraps around a proto3
  // `optional` field, so such a field is not taken for a oneof member.
  if (const pb::OneofDescriptor* o = f.real_containing_oneof()) s.oneof = o->index();
  s.map = f.is_map();
  return s;
}

// Nested types include the entry types protobuf generates for map fields, so those get a schema
// too and addFile can link the map field to it.
void collectTypes(const pb::Descriptor& d, std::vector<const pb::Descriptor*>& out) {
  out.push_back(&d);
  for (int i = 0; i < d.nested_type_count(); ++i) collectTypes(*d.nested_type(i), out);
}

// One collector serves the tokenizer and parser as well as the descriptor pool, which report
// through different interfaces. Tokenizer positions count from 0, hence the + 1. An empty text()
// means no error was reported.
class CollectingErrors final : public pb::io::ErrorCollector, public pb::DescriptorPool::ErrorCollector {
 public:
  void AddError(int line, pb::io::ColumnNumber column, const std::string& message) override {
    add(fmt::format("line {}:{}: {}", line + 1, column + 1, message));
  }
  void AddError(const std::string& filename, const std::string& element, const pb::Message*, ErrorLocation,
                const std::string& message) override {
    add(fmt::format("{} {}: {}", filename, element, message));
  }
  const std::string& text() const { return text_; }

 private:
  void add(const std::string& message) {
    if (!text_.empty()) text_ += "; ";
    text_ += message;
  }
  std::string text_;
};

// Shared by all codecs in the process and raised for each file added, including files of a rebuild
// that is later thrown away. A changed value therefore means that schemas may have changed, not
// that they did.
std::atomic<std::uint64_t> schemaGenerationCounter{1};

}  // namespace

// Owns the descriptors and every schema made from them. The maps, `ordered` and the fields'
// message links hold plain pointers into `storage`; a deque keeps its elements in place as it
// grows at the end, which a vector would not.
struct ProtoCodec::Registry {
  pb::DescriptorPool pool;
  std::deque<MessageSchema> storage;
  std::unordered_map<const pb::Descriptor*, MessageSchema*> byDescriptor;
  std::unordered_map<std::string, const MessageSchema*, TextHash, std::equal_to<>> byName;
  std::vector<const MessageSchema*> ordered;
  // Each built file in the form it was given (source info dropped), by name
  // to tell a repeat from a change, and in build order to rebuild from.
  std::map<std::string, std::string> registered;
  std::vector<pb::FileDescriptorProto> files;

  void addFile(const pb::FileDescriptor& file) {
    schemaGenerationCounter.fetch_add(1, std::memory_order_relaxed);
    std::vector<const pb::Descriptor*> types;
    for (int i = 0; i < file.message_type_count(); ++i) collectTypes(*file.message_type(i), types);
    std::vector<std::pair<const pb::Descriptor*, MessageSchema*>> added;
    for (const pb::Descriptor* d : types) {
      if (byDescriptor.count(d)) continue;
      MessageSchema& s = storage.emplace_back();
      s.fullName = d->full_name();
      byDescriptor.emplace(d, &s);
      added.emplace_back(d, &s);
    }
    // Fields are filled once every type of the file has its schema, so fields
    // can point at types declared later in the same file.
    for (auto& [d, s] : added) {
      std::uint32_t maxDense = 0;
      for (int i = 0; i < d->field_count(); ++i) {
        const pb::FieldDescriptor& f = *d->field(i);
        FieldSchema field = fieldSchemaOf(f);
        // at() throws for an unknown type, so this relies on imported files having been added
        // earlier and on the loop above having covered this file's own types.
        if (f.message_type()) field.message = byDescriptor.at(f.message_type());
        if (field.number <= kDenseFieldLimit) maxDense = std::max(maxDense, field.number);
        s->fields.push_back(std::move(field));
      }
      // -1 marks a number without a field. Fields numbered 1, 3 and 2000, in that order, give
      // denseIndex {-1, 0, -1, 1}, and 2000 goes to sparseIndex with position 2.
      s->denseIndex.assign(maxDense + 1, -1);
      for (std::size_t i = 0; i < s->fields.size(); ++i) {
        const std::uint32_t n = s->fields[i].number;
        if (n <= kDenseFieldLimit) {
          s->denseIndex[n] = static_cast<std::int32_t>(i);
        } else {
          s->sparseIndex.emplace(n, i);
        }
        s->encodeOrder.push_back(i);
        s->nameIndex.emplace(s->fields[i].name, i);
      }
      // Only the list of positions is sorted by field number. `fields` must keep its declaration
      // order, since the indexes above refer to positions in it.
      std::sort(s->encodeOrder.begin(), s->encodeOrder.end(),
                [fields = &s->fields](std::size_t a, std::size_t b) {
                  return (*fields)[a].number < (*fields)[b].number;
                });
      // A type is found by its full name and by the name without its package: "game.Login" in
      // package "game" also answers to "Login". The + 1 skips the dot. emplace keeps the first
      // entry, so a short name shared by two packages stays with the type added first.
      byName.emplace(s->fullName, s);
      if (!file.package().empty()) byName.emplace(s->fullName.substr(file.package().size() + 1), s);
      ordered.push_back(s);
    }
  }
};

ProtoCodec::ProtoCodec(LineSink& log) : log_(log), registry_(std::make_shared<Registry>()) {}

std::uint64_t ProtoCodec::schemaGeneration() {
  return schemaGenerationCounter.load(std::memory_order_relaxed);
}

ProtoCodec::~ProtoCodec() = default;

namespace {

// Builds `files` imports first. Returns the number of files that failed.
std::string formOf(const pb::FileDescriptorProto& proto) {
  pb::FileDescriptorProto given = proto;
  // Source info holds text positions, so dropping it makes a file that differs only in layout or
  // comments compare equal to the registered one.
  given.clear_source_code_info();
  return given.SerializeAsString();
}

// Depth-first build: each file first builds those of its imports that are in the batch. `done` and
// `failed` remember results so that a file imported several times is built and reported once, and
// `visiting` holds the files on the current import path. `built` runs after each success, so it
// sees imports before their users. Returns how many entries of `files` did not build.
int buildInOrder(
    pb::DescriptorPool& pool, std::map<std::string, std::string>& registered,
    const std::vector<pb::FileDescriptorProto>& files, LineSink& log,
    const std::function<void(const pb::FileDescriptorProto&, const pb::FileDescriptor&)>& built) {
  std::map<std::string, const pb::FileDescriptorProto*> byName;
  for (const pb::FileDescriptorProto& f : files) byName.emplace(f.name(), &f);
  std::set<std::string> done;
  std::set<std::string> failed;
  std::set<std::string> visiting;
  std::function<bool(const pb::FileDescriptorProto&)> build = [&](const pb::FileDescriptorProto& proto) {
    if (done.count(proto.name())) return true;
    if (failed.count(proto.name())) return false;
    // If a imports b and b imports a, the second visit to a logs and returns false; b then fails,
    // and a after it, so both count as failures.
    if (visiting.count(proto.name())) {
      log.line(fmt::format("proto schema {} refused: its imports form a cycle", proto.name()));
      return false;
    }
    visiting.insert(proto.name());
    bool ok = true;
    for (const std::string& dep : proto.dependency()) {
      auto it = byName.find(dep);
      if (it != byName.end()) {
        // The call stands before `&& ok` so that the remaining imports are still built, and their
        // problems logged, after one has failed.
        ok = build(*it->second) && ok;
      } else if (pool.FindFileByName(dep) == nullptr) {
        log.line(fmt::format("proto schema {} refused: it imports {}, which is not registered", proto.name(),
                             dep));
        ok = false;
      }
    }
    visiting.erase(proto.name());
    if (ok) {
      std::string form = formOf(proto);
      if (auto it = registered.find(proto.name()); it != registered.end()) {
        // Changed files never get here: they rebuild the registry. Two files
        // of one name within a batch are a clash.
        if (it->second != form) {
          log.line(fmt::format("proto schema {} refused: another file of that name is in the batch",
                               proto.name()));
          ok = false;
        }
        (ok ? done : failed).insert(proto.name());
        return ok;
      }
      CollectingErrors errors;
      const pb::FileDescriptor* file = pool.BuildFileCollectingErrors(proto, &errors);
      if (file == nullptr) {
        log.line(fmt::format("proto schema {} refused: {}", proto.name(), errors.text()));
        ok = false;
      } else {
        // Recorded only after a successful build, so a refused file is not mistaken for a
        // registered one and can be given again.
        registered.emplace(proto.name(), std::move(form));
        built(proto, *file);
      }
    }
    (ok ? done : failed).insert(proto.name());
    return ok;
  };
  int failures = 0;
  for (const pb::FileDescriptorProto& f : files) {
    if (!build(f)) ++failures;
  }
  return failures;
}

}  // namespace

// Parses each source on its own; one that fails is logged and left out while the others go on to
// registration.
bool ProtoCodec::registerProtoSources(const std::vector<ProtoSource>& files) {
  std::vector<pb::FileDescriptorProto> protos;
  bool ok = true;
  for (const ProtoSource& source : files) {
    CollectingErrors errors;
    pb::io::ArrayInputStream input(source.text.data(), static_cast<int>(source.text.size()));
    pb::io::Tokenizer tokenizer(&input, &errors);
    pb::compiler::Parser parser;
    parser.RecordErrorsTo(&errors);
    pb::FileDescriptorProto proto;
    // The tokenizer writes to the same collector, so its errors refuse the file even when the
    // parser itself reports success.
    if (!parser.Parse(&tokenizer, &proto) || !errors.text().empty()) {
      log_.line(fmt::format("proto schema {} refused: {}", source.name, errors.text()));
      ok = false;
      continue;
    }
    // The parser does not set a name. This one must match the path other files write in their
    // import statements, and it decides whether a later file replaces this one.
    proto.set_name(source.name);
    protos.push_back(std::move(proto));
  }
  // registerFiles comes first in the expression so that it runs even when a source failed to
  // parse.
  return registerFiles(protos) && ok;
}

bool ProtoCodec::registerProtoText(std::string_view fileName, std::string_view text) {
  return registerProtoSources({ProtoSource{std::string(fileName), std::string(text)}});
}

// The files may stand in any order in the set, because buildInOrder resolves their imports.
bool ProtoCodec::registerDescriptorSet(std::string_view serialized) {
  pb::FileDescriptorSet set;
  if (!set.ParseFromArray(serialized.data(), static_cast<int>(serialized.size()))) {
    log_.line(fmt::format("proto descriptor set refused: {} bytes that are not a FileDescriptorSet",
                          serialized.size()));
    return false;
  }
  return registerFiles(std::vector<pb::FileDescriptorProto>(set.file().begin(), set.file().end()));
}

// Has three outcomes: nothing to do when every file is already registered in the same form, an
// addition to the current registry when all fresh files are new, or a full rebuild when one
// replaces something. In an addition, files that build stay registered even if others are refused
// and the result is false.
bool ProtoCodec::registerFiles(const std::vector<pb::FileDescriptorProto>& protos) {
  Registry& r = *registry_;
  // Files identical to registered ones change nothing: a module registers
  // its set at every start.
  std::vector<pb::FileDescriptorProto> fresh;
  for (const pb::FileDescriptorProto& proto : protos) {
    auto it = r.registered.find(proto.name());
    if (it == r.registered.end() || it->second != formOf(proto)) fresh.push_back(proto);
  }
  if (fresh.empty()) return true;

  // A type can move to a file of another name: if a.proto declares Login and a new b.proto
  // declares it too, b.proto counts as a replacement, because a pool refuses a second definition
  // of the same symbol.
  std::set<std::string> taken;
  for (const pb::FileDescriptorProto& f : r.files) taken.merge(topLevelSymbols(f));
  const bool replaces = std::any_of(fresh.begin(), fresh.end(), [&](const pb::FileDescriptorProto& f) {
    if (r.registered.count(f.name())) return true;
    const std::set<std::string> symbols = topLevelSymbols(f);
    return std::any_of(symbols.begin(), symbols.end(), [&](const std::string& s) { return taken.count(s); });
  });
  // Makes the `built` callback for a given registry, so additions and rebuilds fill `files` and
  // the schema tables the same way.
  const auto add = [](Registry& into) {
    return [&into](const pb::FileDescriptorProto& given, const pb::FileDescriptor& file) {
      into.files.push_back(given);
      into.addFile(file);
    };
  };
  if (!replaces) return buildInOrder(r.pool, r.registered, fresh, log_, add(r)) == 0;

  // A changed file or a type declared anew: the registry is rebuilt from the
  // kept files and the fresh ones, and swapped in only when all of it builds,
  // so a broken update leaves the earlier schemas working.
  auto next = std::make_shared<Registry>();
  if (buildInOrder(next->pool, next->registered, replacedFileSet(r.files, fresh), log_, add(*next)) != 0) {
    log_.line("proto schemas not replaced: the earlier registration stays");
    return false;
  }
  // `r` still refers to the old registry and must not be used after this. Schema pointers obtained
  // earlier stay valid only while something else shares that registry, so callers should look
  // schemas up again after a replacement.
  registry_ = std::move(next);
  return true;
}

const MessageSchema* ProtoCodec::schema(std::string_view typeName) const {
  auto it = registry_->byName.find(typeName);
  return it == registry_->byName.end() ? nullptr : it->second;
}

const std::vector<const MessageSchema*>& ProtoCodec::schemas() const {
  return registry_->ordered;
}

std::optional<std::string> ProtoCodec::encode(std::string_view typeName, const Value& message) const {
  const MessageSchema* s = schema(typeName);
  if (s == nullptr) {
    log_.line(fmt::format("encode {}: no schema registered under this name", typeName));
    return std::nullopt;
  }
  std::string out;
  std::string error;
  // Whatever was written to `out` before a refusal is dropped with it, so a caller gets a complete
  // body or none.
  if (!encodeWire(*s, message, out, error)) {
    log_.line(fmt::format("encode {} refused: {}", typeName, error));
    return std::nullopt;
  }
  return out;
}

// The checks made before any byte is read: the type must be registered and the size within
// maxBodySize_, where a body of exactly that size passes. Null means refused and already logged.
const MessageSchema* ProtoCodec::bodySchema(std::string_view typeName, std::size_t bodySize) const {
  const MessageSchema* s = schema(typeName);
  if (s == nullptr) {
    log_.line(fmt::format("decode {}: no schema registered under this name ({} body bytes dropped)", typeName,
                          bodySize));
  } else if (bodySize > maxBodySize_) {
    log_.line(fmt::format("decode {} refused: {} body bytes, above the limit of {}", typeName, bodySize,
                          maxBodySize_));
    return nullptr;
  }
  return s;
}

void ProtoCodec::logUndecodable(std::string_view typeName, std::string_view error,
                                std::size_t bodySize) const {
  log_.line(fmt::format("decode {} failed: {} ({} body bytes)", typeName, error, bodySize));
}

// decodeInto follows the same steps with a caller's sink: bodySchema, the wire walk, then
// logUndecodable. A check or log line added only here would make the two behave differently.
std::optional<Value> ProtoCodec::decode(std::string_view typeName, std::string_view bytes) const {
  const MessageSchema* s = bodySchema(typeName, bytes.size());
  if (s == nullptr) return std::nullopt;
  std::string error;
  std::optional<Value> decoded = decodeWire(*s, registry_, bytes, error);
  if (!decoded) logUndecodable(typeName, error, bytes.size());
  return decoded;
}

}  // namespace felt
