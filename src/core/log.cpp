/*
 * Formats diagnostic lines and sends them to the console, a per-run file and the trace.
 * canWriteLog prepares the file output: it asks the Android host for a storage folder and fills in
 * the paths, but leaves writeLog itself unchanged. log then passes its text to consoleLine and,
 * with writeLog set, to writeLog2File, whose first append also enters the run in an index through
 * maintainIndex. Flags and paths live in the shared GlobalState, so a change there takes effect on
 * the next call.
 */
#include "core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/dump.h"
#include "platform/host_classes.h"

namespace felt {

namespace {

// Tried in order until one opens: superLog, with its limit of 100 logs instead of 5, is reached
// when rummyLog cannot be opened.
constexpr const char* kCommandFiles[] = {"rummyLog", "superLog"};
constexpr std::string_view kIpConfig = "#ipconfig=";

// A final newline adds no empty line, so "a" and "b" each ended by one give two lines; blank lines
// in between are kept.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string_view trimmed(std::string_view text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// "#ipconfig=<ip>:<port>#" anywhere in the line pins the proxy address; any
// other form (no closing "#", no colon, several colons, an empty part) does not.
std::optional<AddressRecord> pinnedAddress(std::string_view line) {
  std::size_t at = line.find(kIpConfig);
  if (at == std::string_view::npos) return std::nullopt;
  // The search for the closing "#" must start after the prefix, which begins with one itself.
  // "#ipconfig=host:80#" leaves "host:80", split into "host" and "80".
  std::string_view rest = line.substr(at + kIpConfig.size());
  std::size_t close = rest.find('#');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view address = rest.substr(0, close);
  std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || address.find(':', colon + 1) != std::string_view::npos)
    return std::nullopt;
  std::string_view ip = address.substr(0, colon), port = address.substr(colon + 1);
  if (ip.empty() || port.empty()) return std::nullopt;
  return AddressRecord{std::string(ip), std::string(port)};
}

// Lines worth the eye on a terminal.
bool looksLikeAFailure(std::string_view text) {
  for (std::string_view word : {"error", "failed", "refused", "cannot", "not valid", "timeout"}) {
    // The match is case-sensitive and also hits inside longer words.
    if (text.find(word) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

Log::Log(GlobalState& gt, const FileUtils& files, NativeBridge& bridge, const Clock& clock,
         std::ostream& console)
    : gt_(gt), files_(files), bridge_(bridge), clock_(clock), console_(console) {}

std::string Log::localTime(const char* format) const {
  std::time_t seconds = static_cast<std::time_t>(std::floor(clock_.now()));
  // One script thread: the shared buffer of localtime is never contended.
  const std::tm* local = std::localtime(&seconds);
  char text[64];
  // strftime returns 0 when the result does not fit and leaves the buffer unspecified, so that
  // case gives an empty text too.
  if (!local || std::strftime(text, sizeof text, format, local) == 0) return "";
  return text;
}

void Log::log(std::string_view message, std::span<const Value> args) {
  if (!gt_.debugMode) return;
  std::string text(message);
  text += ' ';
  for (const Value& arg : args) {
    // Message "a" with arguments 1, nil, 2 becomes "a 1 ": the nil cuts off the 2, and the
    // trailing blank stays.
    if (arg.isNil()) break;
    text += arg.toText();
    text += ' ';
  }
  consoleLine(kConsolePrefix + text);
  if (gt_.writeLog) writeLog2File(text);
  if (trace_ && trace_->enabled()) {
    Value fields = Value::table();
    fields.set("text", text);
    trace_->emit("log", fields);
  }
}

void Log::consoleLine(const std::string& text) {
  // Compared before a time stamp is added, so the same text at a later time still folds.
  if (style_.collapseRepeats && text == lastConsoleLine_) {
    ++repeats_;
    return;
  }
  // The pending count goes out before the new line, so "the line above" points at the right one.
  flushConsole();
  lastConsoleLine_ = text;
  if (style_.timestamps) {
    const double now = clock_.now();
    const int millis = static_cast<int>((now - std::floor(now)) * 1000);
    std::string stamp = localTime("%H:%M:%S");
    char fraction[8];
    // A clock reading of 12.25 prints ".250 "; the clamp holds the number to three digits, so it
    // fits the buffer.
    std::snprintf(fraction, sizeof fraction, ".%03d ", std::clamp(millis, 0, 999));
    stamp += fraction;
    console_ << (style_.colour ? "\x1b[2m" + stamp + "\x1b[0m" : stamp);
  }
  if (style_.colour && looksLikeAFailure(text)) {
    console_ << "\x1b[31m" << text << "\x1b[0m\n";
  } else {
    console_ << text << '\n';
  }
}

void Log::flushConsole() {
  if (repeats_ == 0) return;
  console_ << "  (the line above "
           << (repeats_ == 1 ? "once more" : "repeated " + std::to_string(repeats_) + " more times") << ")\n";
  // lastConsoleLine_ is kept, so the same text arriving after a flush still folds, counted from
  // one again.
  repeats_ = 0;
}

void Log::writeLog2File(std::string_view message) {
  if (!gt_.writeLog) return;
  std::string entry = localTime("%Y-%m-%d %H:%M:%S");
  entry += "  ";
  entry += message;
  entry += '\n';
  // A failed append is not reported: the log has nowhere else to say so.
  files_.appendStringToFile(entry, gt_.logPath);
  // The index waits for the first append, so a run that writes nothing to its file gets no entry.
  if (!gt_.writeLogName) maintainIndex();
}

void Log::maintainIndex() {
  const std::string indexPath = gt_.storagePath + kIndexFile;
  files_.appendStringToFile(gt_.logPath + "\n", indexPath);
  console_ << indexPath << '\n' << gt_.logPath << '\n';
  // Set ahead of the early returns below, so the run is entered once even when trimming stops
  // short.
  gt_.writeLogName = true;

  std::vector<std::string> lines = splitLines(files_.getStringFromFile(indexPath).value_or(""));
  // With a limit of 5, the sixth entry starts the trimming. The max keeps a negative limit from
  // becoming a huge unsigned one, and past this check front() has a line to return.
  if (lines.size() <= static_cast<std::size_t>(std::max(gt_.maxLogNum, 0))) return;
  const std::string& oldest = lines.front();
  // The index sits in shared storage; only delete what this client names
  // there itself: a log file directly inside the storage folder.
  std::string_view name = std::string_view(oldest).substr(std::min(oldest.size(), gt_.storagePath.size()));
  // With storage path "/s/", "/s/aLog.txt" qualifies, while "/s/sub/aLog.txt" fails on the slash
  // left in its name.
  bool ours = oldest.starts_with(gt_.storagePath) && name.ends_with("Log.txt") &&
              name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos;
  // A failed deletion keeps the entry for a later run to retry; an entry that is not ours or whose
  // file is gone is just dropped from the index.
  if (ours && files_.isFileExist(oldest) && !files_.removeFile(oldest)) return;
  std::string rest;
  for (std::size_t i = 1; i < lines.size(); ++i) rest += lines[i] + "\n";
  files_.writeStringToFileAtomic(rest, indexPath);
}

std::string Log::getLogFileName() {
  // "null" means not yet named; the first call fixes the name for the run. maintainIndex relies on
  // the "Log.txt" ending before it deletes.
  if (gt_.logFileName == "null") gt_.logFileName = localTime("%Y%m%d-%H%M%S") + "Log.txt";
  return gt_.logFileName;
}

bool Log::canWriteLog() {
  if (!gt_.isAndroidPlatform() || !gt_.debugMode) return false;
  NativeResult answer = bridge_.callStaticMethod(host::kActivity, "getStoragePath", {});
  if (!answer.ok || !answer.value.isText()) return false;
  const std::string path = answer.value.asText();
  // An empty answer would put the files in the working folder; a folder
  // that is not there is not granted storage.
  if (path == "null" || path.empty() || !files_.isDirectoryExist(path)) return false;

  std::string commandFile;
  for (const char* name : kCommandFiles) {
    // Appending nothing opens the file for reading and appending, creating it.
    if (files_.appendStringToFile("", path + name)) {
      commandFile = name;
      break;
    }
  }
  if (commandFile.empty()) return false;

  // Names are joined without a separator, so the host's path has to end in one for the files to
  // land inside the folder.
  gt_.logPath = path + getLogFileName();
  gt_.storagePath = path;
  std::string content = files_.getStringFromFile(path + commandFile).value_or("");
  // The first line of the command file alone is examined; without a valid address, LoginServer and
  // useFixIp keep their values.
  if (auto address = pinnedAddress(content.substr(0, content.find('\n')))) {
    gt_.LoginServer = *address;
    gt_.useFixIp = true;
  }
  gt_.maxLogNum = commandFile == "superLog" ? 100 : 5;
  return true;
}

void Log::dump(const Value& value, const Value& description, const Value& nesting, std::string_view caller) {
  if (!gt_.writeLog && !gt_.debugMode) return;
  log("dump from: " + std::string(trimmed(caller)));
  // Going through log line by line means identical neighbouring lines of a dump can be folded on
  // the console.
  for (const std::string& text : dumpLines(value, description, nesting)) log(text);
}

// Console-only helpers; like every diagnostic they stay silent in a release.
void Log::printTable(const Value& table) {
  const Table* entries = table.asTable();
  if (!entries) {
    console_ << "printTable: no table\n";
    return;
  }
  // Written straight to the stream, so repeat folding, the log file and the trace do not see the
  // table.
  console_ << "---------printTable 1---------------\n";
  for (const auto& [key, value] : *entries)
    console_ << "key:" << key.toText() << " value:" << value.toText() << '\n';
  console_ << "---------printTable 2---------------\n";
}

void Log::printMemory() {
  // The hook is empty until setTextureCache supplies one, and calling an empty std::function
  // throws.
  if (!gt_.printMemoryInfo || !textures_.describe) return;
  console_ << '\n' << textures_.describe() << '\n';
}

void Log::releaseSceneMemory() {
  // Tested apart from describe, because the hooks may be supplied with just one of the two set.
  if (gt_.releaseMemory && textures_.releaseAll) textures_.releaseAll();
}

}  // namespace felt
