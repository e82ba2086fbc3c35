#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/shell.h"
#include "replay/tape_reader.h"
#include "replay/tape_writer.h"

namespace felt {

// A run on a tape (docs/replay.md): `--record` writes the starting state, the
// outside inputs at their loop ticks and the outputs; `--replay` runs the
// tape again headless with no network, feeding the inputs back at their ticks
// on the manual clock and comparing the outputs as it goes. The flight
// recorder records the same into a ring of the last minute in memory, which
// a trapped script error (or a module) has written as a replay file.
//
// Both run on the manual clock, set from the real one each frame while
// recording, and settle the worker threads before a frame's services run, so
// the loop sees the same thing in the same frame both times.
class TapedRun {
 public:
  // nullptr when the options ask for neither and the settings keep no flight
  // record (debugMode or flightRecorder on, for a headless run whose inputs
  // all pass the tape's doors).
  static std::unique_ptr<TapedRun> forOptions(const Options& options, const Value& settings);

  static constexpr double kFlightSeconds = 60;
  static constexpr std::size_t kFlightMaxBytes = 64u << 20;
  // Records written in one run at most: an error every frame must not fill the disk.
  static constexpr int kMaxFlightRecords = 5;

  // Before the shell is built. A replay takes the settings, the development
  // inputs, the platform and the user defaults from the tape, into a fresh
  // writable directory, and checks the modules' digests. "" when the run can
  // go on, else one line saying why not.
  std::string prepare(ShellConfig& config, const Options& options);
  // Right after the shell is built: the clock's start, the tape's header and
  // the trace rows as outputs.
  std::string start(Shell& shell);
  // The loop, in place of the director's: `frames` or `seconds` bound a
  // recording; a replay runs as long as its tape.
  void run(Shell& shell, const std::function<bool()>& everyFrame, std::optional<long> frames, double seconds);
  // Closes the tape; a replay that differed says where on `err` and gives 1.
  int finish(Shell& shell, std::ostream& err);

  ~TapedRun();

 private:
  enum class Mode { Record, Replay, Flight };
  TapedRun(const Options& options, Mode mode) : options_(options), mode_(mode) {}
  void settle(Shell& shell);
  // The file the ring is written to; "" past kMaxFlightRecords.
  std::string keepFlightRecord();
  // The run's own folders (writable, resources, modules), which differ from
  // run to run, and the names the tape gives them.
  void nameFolders(Shell& shell);
  // The schema the run reads a frame of `msgId` with (masking what is taped).
  const MessageSchema* schemaOf(std::uint32_t msgId) const;
  // The trace row with those folders named as in every run.
  std::string portable(std::string row) const;

  const Options& options_;
  Mode mode_;
  replay::TapeWriter writer_;
  std::uint64_t tick_ = 0;
  double start_ = 0;
  int flightRecords_ = 0;
  std::optional<replay::TapeReader> reader_;
  const ProtoCodec* codec_ = nullptr;
  std::string writablePath_;
  std::string replayDir_;  // the replay's own writable directory, removed at the end
  Value userDefaults_;
  Value settings_;
  std::vector<std::pair<std::string, std::string>> folders_;
};

}  // namespace felt
