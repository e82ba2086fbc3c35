/*
 * Collects the rows of a run in a queue and hands them on in order, as JSON lines to a file or as
 * plain rows to a ring in memory. Each row gets the current tick and waits in the queue; beginTick
 * and finish pass on the rows up to the first one still open. The ring drops its oldest ticks as
 * it grows and becomes a file only when a path was asked for. Rows are stored as given, so a
 * caller that must not keep personal data runs its values through masked() first.
 */
#include "replay/tape_writer.h"

#include <fmt/format.h>

#include <utility>

#include "base/json.h"
#include "replay/tape_format.h"

namespace felt::replay {

namespace {

// What a row costs the ring beyond its texts.
constexpr std::size_t kRowOverhead = 64;

}  // namespace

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
  // A finished tape or one that goes to a file ignores the ask, as only the ring can be written
  // later.
  if (ring_ && ringAsked_.empty()) ringAsked_ = path;
}

void TapeWriter::beginTick(std::uint64_t tick, double now, double dt) {
  if (!isOpen()) return;
  // This runs before tick_ moves on, so writeRing below still sees the finished tick as the
  // current one and can count it as whole.
  passClosedRows();
  if (ring_) {
    if (!ringAsked_.empty()) writeRing();
  } else {
    out_.flush();
  }
  tick_ = tick;
  Row frame;
  frame.kind = Row::Kind::Frame;
  frame.now = now;
  frame.dt = dt;
  add(std::move(frame));
}

void TapeWriter::input(std::string_view door, Value fields) {
  fields.set("in", std::string(door));
  Row row;
  row.fields = std::move(fields);
  add(std::move(row));
}

TapeWriter::RowId TapeWriter::received(std::string bytes, std::string error, bool open) {
  Row row;
  row.kind = Row::Kind::Received;
  row.text = std::move(bytes);
  row.error = std::move(error);
  row.open = open;
  return add(std::move(row));
}

void TapeWriter::closeReceived(RowId id, std::string bytes) {
  // Ids count up by one per row, so the distance from firstPending_ is the index: with
  // firstPending_ at 10 and three rows waiting, 10 to 12 are accepted. A row already passed on can
  // no longer change and is ignored.
  if (id < firstPending_ || id - firstPending_ >= pending_.size()) return;
  Row& row = pending_[id - firstPending_];
  row.text = std::move(bytes);
  row.open = false;
}

void TapeWriter::output(std::string_view kind, Value fields) {
  fields.set("out", std::string(kind));
  Row row;
  row.fields = std::move(fields);
  add(std::move(row));
}

void TapeWriter::traceOutput(std::string text) {
  Row row;
  row.kind = Row::Kind::Trace;
  row.text = std::move(text);
  add(std::move(row));
}

Value TapeWriter::masked(const Value& value) const {
  return keepPersonal_ ? value : mask_.masked(value);
}

TapeWriter::RowId TapeWriter::add(Row row) {
  if (!isOpen()) return 0;
  row.tick = tick_;
  pending_.push_back(std::move(row));
  return firstPending_ + pending_.size() - 1;
}

void TapeWriter::passClosedRows() {
  while (!pending_.empty() && !pending_.front().open) {
    if (ring_) {
      keepInRing(std::move(pending_.front()));
    } else {
      out_ << text(pending_.front()) << '\n';
    }
    pending_.pop_front();
    // This must move with every pop, or the ids handed out earlier would point at the wrong rows.
    ++firstPending_;
  }
}

void TapeWriter::keepInRing(Row row) {
  if (ringTicks_.empty() || ringTicks_.back().tick != row.tick)
    ringTicks_.push_back(RingTick{row.tick, 0, 0, {}});
  RingTick& last = ringTicks_.back();
  // Only a frame row carries the clock, so the other rows of a tick leave its time alone.
  if (row.kind == Row::Kind::Frame) last.now = row.now;
  // A received row of 100 bytes with no error text counts as 164.
  const std::size_t bytes = kRowOverhead + row.text.size() + row.error.size();
  last.bytes += bytes;
  ringBytes_ += bytes;
  last.rows.push_back(std::move(row));
  // The oldest ticks go first, the newest stays however long it is.
  while (ringTicks_.size() > 1 &&
         (last.now - ringTicks_.front().now > ringSeconds_ || ringBytes_ > ringMaxBytes_)) {
    ringBytes_ -= ringTicks_.front().bytes;
    ringTicks_.pop_front();
  }
}

std::string TapeWriter::text(const Row& row) {
  switch (row.kind) {
    case Row::Kind::Frame:
      // Doubled braces are fmt's way to write one brace, and a plain {} prints a double with
      // enough digits to read back the same value.
      return fmt::format(R"({{"dt":{},"in":"frame","now":{},"tick":{}}})", row.dt, row.now, row.tick);
    case Row::Kind::Received:
      // Base64 has no character that JSON must escape, so the data goes in directly, while the
      // error text is quoted by toJson.
      return fmt::format(R"({{"data":"{}","error":{},"in":"tcp","op":"recv","tick":{}}})", toBase64(row.text),
                         toJson(Value(row.error)), row.tick);
    case Row::Kind::Trace:
      return fmt::format(R"({{"out":"trace","row":{},"tick":{}}})", toJson(Value(row.text)), row.tick);
    default: {
      Value fields = row.fields;
      fields.set("tick", static_cast<std::int64_t>(row.tick));
      return toJson(fields);
    }
  }
}

void TapeWriter::writeRing() {
  // Taking the path clears the ask, so another record can be asked for afterwards.
  const std::string path = std::exchange(ringAsked_, {});
  std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
  // The tick rows still wait in is not whole yet.
  const std::uint64_t whole = pending_.empty() ? tick_ + 1 : pending_.front().tick;
  const std::uint64_t from = ringTicks_.empty() ? 0 : ringTicks_.front().tick;
  Value header = parseJson(header_).value_or(Value::table());
  if (from > 0) header.set("from", static_cast<std::int64_t>(from));
  out << toJson(header) << '\n';
  std::uint64_t ticks = from;
  for (const RingTick& held : ringTicks_) {
    // Part of a tick may be in the ring while its other rows wait behind an open one. With ticks
    // 40 to 44 held and the first waiting row from 43, the record has 40 to 42 and ends with
    // "ticks" 43.
    if (held.tick >= whole) break;
    for (const Row& row : held.rows) out << text(row) << '\n';
    ticks = held.tick + 1;
  }
  Value end = Value::table();
  end.set("end", true);
  end.set("ticks", static_cast<std::int64_t>(ticks));
  out << toJson(end) << '\n';
}

void TapeWriter::finish() {
  if (!isOpen()) return;
  // Nothing will close these rows any more, and one left open would hold back all the rows after
  // it.
  for (Row& row : pending_) row.open = false;
  passClosedRows();
  if (ring_) {
    if (!ringAsked_.empty()) writeRing();
    // From here isOpen() is false, so later rows are dropped and the destructor's own finish does
    // nothing.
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
