#include "replay/tape_writer.h"

#include <utility>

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

void TapeWriter::openRing(Value header, double seconds, std::size_t maxBytes) {
  ring_ = true;
  keepPersonal_ = false;
  ringSeconds_ = seconds;
  ringMaxBytes_ = maxBytes;
  header.set("format", kFormat);
  header.set("version", kVersion);
  header.set("personal", false);
  header_ = toJson(header);
}

void TapeWriter::writeRingAt(const std::string& path) {
  if (ring_ && ringAsked_.empty()) ringAsked_ = path;
}

void TapeWriter::beginTick(std::uint64_t tick, double now, double dt) {
  if (!isOpen()) return;
  writeClosedRows();
  if (ring_) {
    if (!ringAsked_.empty()) writeRing();
  } else {
    out_.flush();
  }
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
  if (!isOpen()) return 0;
  fields.set("tick", static_cast<std::int64_t>(tick_));
  pending_.push_back(Row{std::move(fields), open});
  return firstPending_ + pending_.size() - 1;
}

void TapeWriter::writeClosedRows() {
  while (!pending_.empty() && !pending_.front().open) {
    std::string text = toJson(pending_.front().fields);
    text += '\n';
    if (ring_) {
      keepInRing(pending_.front().fields, std::move(text));
    } else {
      out_ << text;
    }
    pending_.pop_front();
    ++firstPending_;
  }
}

void TapeWriter::keepInRing(const Value& fields, std::string text) {
  const auto tick = static_cast<std::uint64_t>(fields.get("tick").asInteger());
  if (ringTicks_.empty() || ringTicks_.back().tick != tick) ringTicks_.push_back(RingTick{tick, 0, {}});
  RingTick& last = ringTicks_.back();
  if (fields.get("in").toText() == "frame") last.now = fields.get("now").asNumber();
  ringBytes_ += text.size();
  last.rows += text;
  // The oldest ticks go first, the newest stays however long it is.
  while (ringTicks_.size() > 1 &&
         (last.now - ringTicks_.front().now > ringSeconds_ || ringBytes_ > ringMaxBytes_)) {
    ringBytes_ -= ringTicks_.front().rows.size();
    ringTicks_.pop_front();
  }
}

void TapeWriter::writeRing() {
  const std::string path = std::exchange(ringAsked_, {});
  std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
  // The tick rows still wait in is not whole yet.
  const std::uint64_t whole =
      pending_.empty() ? tick_ + 1
                       : static_cast<std::uint64_t>(pending_.front().fields.get("tick").asInteger());
  std::uint64_t from = ringTicks_.empty() ? 0 : ringTicks_.front().tick;
  Value header = parseJson(header_).value_or(Value::table());
  if (from > 0) header.set("from", static_cast<std::int64_t>(from));
  out << toJson(header) << '\n';
  std::uint64_t ticks = from;
  for (const RingTick& held : ringTicks_) {
    if (held.tick >= whole) break;
    out << held.rows;
    ticks = held.tick + 1;
  }
  Value end = Value::table();
  end.set("end", true);
  end.set("ticks", static_cast<std::int64_t>(ticks));
  out << toJson(end) << '\n';
}

void TapeWriter::finish() {
  if (!isOpen()) return;
  for (Row& row : pending_) row.open = false;
  writeClosedRows();
  if (ring_) {
    if (!ringAsked_.empty()) writeRing();
    ring_ = false;
    return;
  }
  Value end = Value::table();
  end.set("end", true);
  end.set("ticks", static_cast<std::int64_t>(tick_ + 1));
  out_ << toJson(end) << "\n";
  out_.close();
}

}  // namespace felt::replay
