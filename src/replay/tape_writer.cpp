#include "replay/tape_writer.h"

#include "base/json.h"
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
  writeClosedRows();
  out_.flush();
  tick_ = tick;
  Value fields = Value::table();
  fields.set("in", "frame");
  fields.set("now", now);
  fields.set("dt", dt);
  row(std::move(fields), false);
}

void TapeWriter::input(std::string_view door, Value fields) {
  fields.set("in", std::string(door));
  row(std::move(fields), false);
}

TapeWriter::RowId TapeWriter::openInput(std::string_view door, Value fields) {
  fields.set("in", std::string(door));
  return row(std::move(fields), true);
}

void TapeWriter::closeInput(RowId id, Value fields) {
  if (id < firstPending_ || id - firstPending_ >= pending_.size()) return;
  Row& open = pending_[id - firstPending_];
  fields.set("in", open.fields.get("in"));
  fields.set("tick", open.fields.get("tick"));
  open.fields = std::move(fields);
  open.open = false;
}

void TapeWriter::output(std::string_view kind, Value fields) {
  fields.set("out", std::string(kind));
  row(std::move(fields), false);
}

Value TapeWriter::masked(const Value& value) const {
  return keepPersonal_ ? value : mask_.masked(value);
}

TapeWriter::RowId TapeWriter::row(Value fields, bool open) {
  if (!out_.is_open()) return 0;
  fields.set("tick", static_cast<std::int64_t>(tick_));
  pending_.push_back(Row{std::move(fields), open});
  return firstPending_ + pending_.size() - 1;
}

void TapeWriter::writeClosedRows() {
  while (!pending_.empty() && !pending_.front().open) {
    out_ << toJson(pending_.front().fields) << '\n';
    pending_.pop_front();
    ++firstPending_;
  }
}

void TapeWriter::finish() {
  if (!out_.is_open()) return;
  for (Row& row : pending_) row.open = false;
  writeClosedRows();
  Value end = Value::table();
  end.set("end", true);
  end.set("ticks", static_cast<std::int64_t>(tick_ + 1));
  out_ << toJson(end) << "\n";
  out_.close();
}

}  // namespace felt::replay
