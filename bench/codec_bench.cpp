// Decoding server bodies into message tables: the codec's own wire reader
// against libprotobuf's DynamicMessage parsing the same bodies, same run.
#include <benchmark/benchmark.h>
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/text_format.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/line_sink.h"
#include "net/proto_codec.h"

namespace {

namespace pb = google::protobuf;

// Reads in binary mode so the bytes arrive unchanged on every platform. A file that cannot be
// opened yields an empty string rather than an error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Loads the schemas once, on the first call, and hands out the same vector for the rest of the
// run. Reference keeps no copy of the texts while it reads them in place, and the codec benchmarks
// register this same list. The order of the names matters: the reference pool builds the files in
// sequence, so a schema has to come after any schema it imports.
const std::vector<felt::ProtoSource>& shippedSchemas() {
  static const std::vector<felt::ProtoSource> files = [] {
    const auto dir = std::filesystem::path(FELT_SOURCE_DIR) / "proto";
    std::vector<felt::ProtoSource> out;
    for (const char* name : {"common.proto", "lobby.proto", "table.proto", "account.proto", "games.proto"}) {
      out.push_back({name, readFile(dir / name)});
    }
    return out;
  }();
  return files;
}

// One benchmark input. The type must be the full message name as the schemas declare it, since
// both the descriptor pool and the codec are asked for it by that string.
struct Body {
  const char* type;
  const char* text;  // libprotobuf text format
};

// Realistic server bodies: a balance answer, a login answer, a pass-through
// message and a table snapshot, from 20 to about 400 bytes.
const Body kBodies[] = {
    {"Client2ProxyAckGetBalance",
     "Res: 0 DepositGold: 250000000000 CanWithDrawGold: 1200500000 ToalGold: 370050000000"},
    {"Client2ProxyAckLogin",
     "Ret: 0 FirstTime: false userInfo { UserID: 81234567 NickName: \"Guest_81234567\" "
     "HeaderURL: \"https://cdn.example-games.in/upload/avatar/2024/11/81234567_big.png?v=17&size=l\" "
     "GoldCoin: 1250000 Diamond: 30 Sex: 1 }"},
    {"Client2ProxyTransWebMsg",
     "UserID: 81234567 Content: '{\"dataType\":1,\"data\":{\"starTime\":1732060800,\"endTime\":1732665600,"
     "\"config\":[10,50,100,300,500,800],\"costList\":[100,500,1000,3000,5000,8000]}}'"},
    {"Client2ProxyAckPlayerArrive",
     "Ret: 0 DeskNo: 1207 "
     "DeskPlayer { UserID: 81234567 NickName: \"Guest_81234567\" HeaderURL: "
     "\"https://cdn.example-games.in/avatar/1.png\" "
     "Chip: 150000 Diamond: 3 Sex: 1 SeatNo: 1 FrontConnID: 990001 PlayStatus: 2 SofaStatus: 0 } "
     "DeskPlayer { UserID: 81234568 NickName: \"Priya\" HeaderURL: "
     "\"https://cdn.example-games.in/avatar/2.png\" "
     "Chip: 98000 Diamond: 0 Sex: 2 SeatNo: 2 FrontConnID: 990002 PlayStatus: 2 SofaStatus: 0 } "
     "DeskPlayer { UserID: 81234569 NickName: \"Raj King\" HeaderURL: "
     "\"https://cdn.example-games.in/avatar/3.png\" "
     "Chip: 2450000 Diamond: 12 Sex: 1 SeatNo: 3 FrontConnID: 990003 PlayStatus: 1 SofaStatus: 0 } "
     "DeskPlayer { UserID: 81234570 NickName: \"Lucky_77\" HeaderURL: "
     "\"https://cdn.example-games.in/avatar/4.png\" "
     "Chip: 64000 Diamond: 1 Sex: 1 SeatNo: 4 FrontConnID: 990004 PlayStatus: 2 SofaStatus: 1 } "
     "DeskPlayer { UserID: 81234571 NickName: \"Meera S\" HeaderURL: "
     "\"https://cdn.example-games.in/avatar/5.png\" "
     "Chip: 310000 Diamond: 4 Sex: 2 SeatNo: 5 FrontConnID: 990005 PlayStatus: 2 SofaStatus: 0 }"},
};

// The libprotobuf side of the comparison: it builds descriptors from the same schema texts at run
// time, then makes messages and wire bytes from them. The pool is declared before the factory
// because the factory holds a pointer to it; members are destroyed in reverse, so the factory goes
// first.
struct Reference {
  pb::DescriptorPool pool;
  pb::DynamicMessageFactory factory{&pool};
  Reference() {
    for (const felt::ProtoSource& source : shippedSchemas()) {
      // The stream reads the source text in place without copying it, which works because the
      // schema vector is static.
      pb::io::ArrayInputStream input(source.text.data(), static_cast<int>(source.text.size()));
      pb::io::Tokenizer tokenizer(&input, nullptr);
      pb::compiler::Parser parser;
      pb::FileDescriptorProto proto;
      parser.Parse(&tokenizer, &proto);
      // The parser fills in the content but not the file name. The pool needs the name to register
      // the file and to match it against import statements in later files.
      proto.set_name(source.name);
      pool.BuildFile(proto);
    }
  }
  // The prototype stays owned by the factory, while New() gives the caller a separate empty
  // message to own. Such a message must not outlive the factory.
  std::unique_ptr<pb::Message> make(const char* type) {
    return std::unique_ptr<pb::Message>(factory.GetPrototype(pool.FindMessageTypeByName(type))->New());
  }
  // Turns the readable text into wire bytes, so the decoders under test are fed exactly what
  // libprotobuf itself would send.
  std::string bytes(const Body& body) {
    auto message = make(body.type);
    pb::TextFormat::ParseFromString(body.text, message.get());
    return message->SerializeAsString();
  }
};

// Built on first use and shared by all benchmarks. They call it before their timed loops, so
// schema parsing never counts towards a result.
Reference& reference() {
  static Reference r;
  return r;
}

// Call it after the timed loop, when the iteration count is final: 1000 iterations over a 40-byte
// body report 40000 bytes processed.
void label(benchmark::State& state, const Body& body, std::size_t size) {
  state.SetLabel(std::string(body.type) + " " + std::to_string(size) + " B");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_FeltDecode(benchmark::State& state) {
  const Body& body = kBodies[state.range(0)];
  const std::string bytes = reference().bytes(body);
  felt::NullSink log;
  felt::ProtoCodec codec(log);
  codec.registerProtoSources(shippedSchemas());
  // The decoded result is a temporary that dies within the iteration, so releasing the table is
  // timed along with building it.
  for (auto _ : state) benchmark::DoNotOptimize(codec.decode(body.type, bytes));
  label(state, body, bytes.size());
}

// libprotobuf parsing each body into a message of its own, as a receive path
// built on DynamicMessage would: the baseline.
void BM_RawProtobufParse(benchmark::State& state) {
  const Body& body = kBodies[state.range(0)];
  const std::string bytes = reference().bytes(body);
  // The type lookup is done once here, leaving only allocation, parsing and destruction in the
  // loop.
  const pb::Message* prototype =
      reference().factory.GetPrototype(reference().pool.FindMessageTypeByName(body.type));
  for (auto _ : state) {
    std::unique_ptr<pb::Message> message(prototype->New());
    benchmark::DoNotOptimize(message->ParseFromString(bytes));
  }
  label(state, body, bytes.size());
}

// The same parse into one message reused for every body: libprotobuf with no
// allocation at all, a lower bound no table-producing decoder reaches.
void BM_RawProtobufParseReused(benchmark::State& state) {
  const Body& body = kBodies[state.range(0)];
  const std::string bytes = reference().bytes(body);
  auto message = reference().make(body.type);
  // ParseFromString clears the message first, so repeated fields such as DeskPlayer do not pile up
  // from one iteration to the next.
  for (auto _ : state) benchmark::DoNotOptimize(message->ParseFromString(bytes));
  label(state, body, bytes.size());
}

// A message's fields as a table through libprotobuf reflection: the other way
// to produce message tables from a DynamicMessage.
felt::Value scalarOf(const pb::Message& m, const pb::Reflection& r, const pb::FieldDescriptor& f, int i);

// Walks the declared fields, not just those present in the body: an unset scalar enters the table
// with its default and an empty repeated field as an empty list. Nested messages recurse through
// scalarOf, even when unset, so a type must not contain itself through singular fields.
felt::Value tableOf(const pb::Message& m) {
  const pb::Reflection& r = *m.GetReflection();
  const pb::Descriptor& d = *m.GetDescriptor();
  felt::Value table = felt::Value::table();
  for (int k = 0; k < d.field_count(); ++k) {
    const pb::FieldDescriptor& f = *d.field(k);
    if (!f.is_repeated()) {
      table.set(f.name(), scalarOf(m, r, f, -1));
      continue;
    }
    felt::Value list = felt::Value::table();
    for (int i = 0; i < r.FieldSize(m, &f); ++i) list.asTable()->append(scalarOf(m, r, f, i));
    table.set(f.name(), list);
  }
  return table;
}

// The index picks the accessor family: -1 means a singular field, 0 and up an element of a
// repeated one. Reflection treats a call of the wrong family as a fatal error, so the two cannot
// be mixed.
felt::Value scalarOf(const pb::Message& m, const pb::Reflection& r, const pb::FieldDescriptor& f, int i) {
  const bool rep = i >= 0;
  switch (f.cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_INT32:
      return rep ? r.GetRepeatedInt32(m, &f, i) : r.GetInt32(m, &f);
    case pb::FieldDescriptor::CPPTYPE_INT64:
      return rep ? r.GetRepeatedInt64(m, &f, i) : r.GetInt64(m, &f);
    case pb::FieldDescriptor::CPPTYPE_UINT32:
      return rep ? r.GetRepeatedUInt32(m, &f, i) : r.GetUInt32(m, &f);
    case pb::FieldDescriptor::CPPTYPE_UINT64:
      return rep ? r.GetRepeatedUInt64(m, &f, i) : r.GetUInt64(m, &f);
    case pb::FieldDescriptor::CPPTYPE_DOUBLE:
      return rep ? r.GetRepeatedDouble(m, &f, i) : r.GetDouble(m, &f);
    case pb::FieldDescriptor::CPPTYPE_FLOAT:
      return rep ? r.GetRepeatedFloat(m, &f, i) : r.GetFloat(m, &f);
    case pb::FieldDescriptor::CPPTYPE_BOOL:
      return rep ? r.GetRepeatedBool(m, &f, i) : r.GetBool(m, &f);
    // Enums become their numbers, not their names.
    case pb::FieldDescriptor::CPPTYPE_ENUM:
      return rep ? r.GetRepeatedEnumValue(m, &f, i) : r.GetEnumValue(m, &f);
    case pb::FieldDescriptor::CPPTYPE_STRING:
      return rep ? r.GetRepeatedString(m, &f, i) : r.GetString(m, &f);
    // Both accessors return references, so the nested message is walked without being copied.
    case pb::FieldDescriptor::CPPTYPE_MESSAGE:
      return tableOf(rep ? r.GetRepeatedMessage(m, &f, i) : r.GetMessage(m, &f));
  }
  return felt::Value();
}

// The message is reused, so the loop times parsing plus table building but not the creation of a
// message.
void BM_RawProtobufParseToTable(benchmark::State& state) {
  const Body& body = kBodies[state.range(0)];
  const std::string bytes = reference().bytes(body);
  auto message = reference().make(body.type);
  for (auto _ : state) {
    message->ParseFromString(bytes);
    benchmark::DoNotOptimize(tableOf(*message));
  }
  label(state, body, bytes.size());
}

void BM_FeltEncode(benchmark::State& state) {
  const Body& body = kBodies[state.range(0)];
  const std::string bytes = reference().bytes(body);
  felt::NullSink log;
  felt::ProtoCodec codec(log);
  codec.registerProtoSources(shippedSchemas());
  // Decoding the reference bytes supplies an input table of the shape the codec itself produces.
  // It happens once, outside the timing.
  const felt::Value table = *codec.decode(body.type, bytes);
  for (auto _ : state) benchmark::DoNotOptimize(codec.encode(body.type, table));
  label(state, body, bytes.size());
}

// The output string keeps its capacity between iterations, so after the first pass serialization
// writes into memory it already has. Its final size gives the byte count for the label.
void BM_RawProtobufSerialize(benchmark::State& state) {
  const Body& body = kBodies[state.range(0)];
  auto message = reference().make(body.type);
  pb::TextFormat::ParseFromString(body.text, message.get());
  std::string out;
  for (auto _ : state) benchmark::DoNotOptimize(message->SerializeToString(&out));
  label(state, body, out.size());
}

// The arguments 0 to 3 are indexes into kBodies, which has four entries; a fifth body would run
// only once these ranges are raised to 4. The same range throughout lets results be compared index
// by index.
BENCHMARK(BM_FeltDecode)->DenseRange(0, 3);
BENCHMARK(BM_RawProtobufParse)->DenseRange(0, 3);
BENCHMARK(BM_RawProtobufParseReused)->DenseRange(0, 3);
BENCHMARK(BM_RawProtobufParseToTable)->DenseRange(0, 3);
BENCHMARK(BM_FeltEncode)->DenseRange(0, 3);
BENCHMARK(BM_RawProtobufSerialize)->DenseRange(0, 3);

}  // namespace
