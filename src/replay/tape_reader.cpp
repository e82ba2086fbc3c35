/*
 * Feeds a replay from its recording one tick at a time and checks what the run does against it.
 * beginTick sorts a tick's rows into inputs by door and expected outputs; the run then takes the
 * inputs and reports its outputs, and endTick looks for what is left over. Rows must stand in tick
 * order, as a single row read ahead shows where a tick ends. Only the first difference is kept,
 * and from then on beginTick returns false.
 */
#include "replay/tape_reader.h"

#include <fmt/format.h>

#include "base/json.h"
#include "replay/tape_format.h"

namespace felt::replay {

namespace {

// A row as the difference shows it: without its tick, which is said apart.
std::string describe(Value row) {
  if (row.isTable()) row.set("tick", Value());
  return toJson(row);
}

}  // namespace

std::optional<TapeReader> TapeReader::open(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    error = fmt::format("replay file {} cannot be read", path);
    return std::nullopt;
  }
  std::string line;
  std::getline(in, line);
  std::optional<Value> header = parseJson(line);
  if (!header || !header->isTable() || header->get("format").toText() != kFormat) {
    error = fmt::format("{} is not a felt replay file", path);
    return std::nullopt;
  }
  const Value version = header->get("version");
  if (version.asInteger(-1) != kVersion) {
    error = fmt::format("{} is a replay of format version {}; this felt reads version {}", path,
                        version.toText(), kVersion);
    return std::nullopt;
  }
  return TapeReader(std::move(in), std::move(*header));
}

bool TapeReader::readRow() {
  // A row read but not yet used is kept, so calling again skips nothing.
  if (lookahead_) return true;
  std::string line;
  while (!ended_ && std::getline(in_, line)) {
    if (line.empty()) continue;
    std::optional<Value> row = parseJson(line);
    if (!row || !row->isTable()) {
      differ("a row of the recording", "a line that is not one: " + line.substr(0, 80));
      ended_ = true;
      return false;
    }
    // The closing row is the proper end of a recording and no difference.
    if (row->get("end").truthy()) {
      ended_ = true;
      return false;
    }
    lookahead_ = std::move(*row);
    return true;
  }
  // The file ran out without a closing row. The check keeps a call made after a proper end from
  // being reported as a cut.
  if (!ended_) differ("the recording's closing row", "the file cut off");
  ended_ = true;
  return false;
}

bool TapeReader::beginTick(std::uint64_t tick) {
  tick_ = tick;
  inputs_.clear();
  outputs_.clear();
  bool framed = false;
  while (readRow()) {
    // The row belongs to another tick and stays in lookahead_: of rows for ticks 5, 5 and 6,
    // beginTick(5) takes two and leaves the third for beginTick(6).
    if (static_cast<std::uint64_t>(lookahead_->get("tick").asInteger(-1)) != tick) break;
    Value row = std::move(*lookahead_);
    lookahead_.reset();
    const Value door = row.get("in");
    const std::string in = door.isNil() ? std::string() : door.toText();
    // The frame row is no door's input: it sets the clock and must be there for the tick to count.
    if (in == "frame") {
      frameNow_ = row.get("now").asNumber();
      frameDt_ = row.get("dt").asNumber();
      framed = true;
    } else if (!in.empty()) {
      inputs_[in].push_back(std::move(row));
    } else {
      outputs_.push_back(std::move(row));
    }
  }
  // Rows of a tick without its frame, or a tick skipped: the file was changed.
  if (!framed && (lookahead_ || !inputs_.empty() || !outputs_.empty()))
    differ(fmt::format("the frame row of tick {}", tick), "none");
  // False without a difference means the recording came to its proper end; false with one means
  // the replay has parted from it.
  return framed && !difference_;
}

void TapeReader::endTick() {
  if (!outputs_.empty()) differ(describe(outputs_.front()), "nothing more in this tick");
  // An input the run did not ask for in its tick (bytes it did not read)
  // would be lost to the ticks after it: the run has parted already.
  for (const auto& [door, rows] : inputs_) {
    if (!rows.empty()) differ(describe(rows.front()), "the tick ended without taking it");
  }
  outputs_.clear();
}

std::optional<Value> TapeReader::takeInput(std::string_view door) {
  auto at = inputs_.find(door);
  if (at == inputs_.end() || at->second.empty()) return std::nullopt;
  Value row = std::move(at->second.front());
  at->second.pop_front();
  return row;
}

const Value* TapeReader::peekInput(std::string_view door) const {
  auto at = inputs_.find(door);
  if (at == inputs_.end() || at->second.empty()) return nullptr;
  // Points into the queue, so it is good only until the row is taken or the next tick is loaded.
  return &at->second.front();
}

std::deque<Value> TapeReader::takeAllInputs(std::string_view door) {
  auto at = inputs_.find(door);
  if (at == inputs_.end()) return {};
  std::deque<Value> all = std::move(at->second);
  // With the door gone, endTick counts its inputs as taken.
  inputs_.erase(at);
  return all;
}

void TapeReader::output(std::string_view kind, const Value& fields) {
  if (difference_) return;
  Value got = fields;
  got.set("out", std::string(kind));
  if (outputs_.empty()) {
    differ("nothing more in this tick", describe(got));
    return;
  }
  Value expected = std::move(outputs_.front());
  outputs_.pop_front();
  // The tick is left out of the comparison, as the run's row has none; only rows of the loaded
  // tick are in outputs_ anyway.
  expected.set("tick", Value());
  if (toJson(expected) != toJson(got)) differ(describe(expected), describe(got));
}

void TapeReader::differ(std::string expected, std::string got) {
  if (!difference_) difference_ = Difference{tick_, std::move(expected), std::move(got)};
}

}  // namespace felt::replay
