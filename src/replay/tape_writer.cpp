#include "replay/tape_writer.h"

#include "base/json.h"
#include "net/message_dump.h"
#include "replay/tape_format.h"

namespace felt::replay {

bool TapeWriter::open(const std::string& path, Value header, bool keepPersonal) {
  out_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out_.is_open()) return false;
  keepPersonal_ = keepPersonal;
  header.set("format", kFormat);
  header.set("version", kVersion);
  header.set("personal", keepPersonal);
  out_ << toJson(header) << "\n";
  out_.flush();
  return true;
}

void TapeWriter::beginTick(std::uint64_t tick, double now, double dt) {
  if (!out_.is_open()) return;
  out_ << pending_;
  out_.flush();
  pending_.clear();
  tick_ = tick;
  Value fields = Value::table();
  fields.set("in", "frame");
  fields.set("now", now);
  fields.set("dt", dt);
  row(std::move(fields));
}

void TapeWriter::input(std::string_view door, Value fields) {
  fields.set("in", std::string(door));
  row(std::move(fields));
}

void TapeWriter::output(std::string_view kind, Value fields) {
  fields.set("out", std::string(kind));
  row(std::move(fields));
}

Value TapeWriter::masked(const Value& value) const {
  return keepPersonal_ ? value : withoutPersonalData(value);
}

void TapeWriter::row(Value fields) {
  if (!out_.is_open()) return;
  fields.set("tick", static_cast<std::int64_t>(tick_));
  pending_ += toJson(fields);
  pending_ += '\n';
}

void TapeWriter::finish() {
  if (!out_.is_open()) return;
  Value end = Value::table();
  end.set("end", true);
  end.set("ticks", static_cast<std::int64_t>(tick_ + 1));
  out_ << pending_ << toJson(end) << "\n";
  pending_.clear();
  out_.close();
}

}  // namespace felt::replay
