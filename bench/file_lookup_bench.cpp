// Name lookup along the start-up search paths, where a shipped file is found
// only after the writable entries miss, against a hit in the first entry;
// and a durable settings change against a settings read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/line_sink.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"

namespace {

namespace fs = std::filesystem;

struct Tree {
  fs::path root = fs::temp_directory_path() / ("felt-bench-" + std::to_string(::getpid()));
  felt::FileUtils files{(root / "res").string(), (root / "w").string()};

  Tree() {
    fs::create_directories(root / "res" / "src");
    fs::create_directories(root / "w");
    std::ofstream(root / "res" / "src" / "shipped.lua") << "x";
    std::ofstream(root / "w" / "updated.lua") << "x";
    const std::string w = files.getWritablePath();
    for (const std::string& p :
         {w, w + "src_et/", w + "src/", w + "res/sd/", w + "res/", std::string("src_et/"),
          std::string("src/"), std::string("res/sd/"), std::string("res/")}) {
      files.addSearchPath(p);
    }
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void BM_SearchHitInFirstEntry(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) benchmark::DoNotOptimize(tree.files.fullPathForFilename("updated.lua"));
}
BENCHMARK(BM_SearchHitInFirstEntry);

void BM_SearchHitAfterSixMisses(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) benchmark::DoNotOptimize(tree.files.fullPathForFilename("shipped.lua"));
}
BENCHMARK(BM_SearchHitAfterSixMisses);

void BM_SearchMissEverywhere(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) benchmark::DoNotOptimize(tree.files.fullPathForFilename("absent.lua"));
}
BENCHMARK(BM_SearchMissEverywhere);

void BM_SettingsRead(benchmark::State& state) {
  Tree tree;
  felt::NullSink sink;
  felt::UserDefault store(tree.files, sink);
  store.setStringForKey("SAVE_ServerIP", "10.0.0.1");
  for (auto _ : state) benchmark::DoNotOptimize(store.getStringForKey("SAVE_ServerIP"));
}
BENCHMARK(BM_SettingsRead);

// Each change is written to a temporary file, flushed to the disk and renamed.
void BM_SettingsDurableWrite(benchmark::State& state) {
  Tree tree;
  felt::NullSink sink;
  felt::UserDefault store(tree.files, sink);
  for (int i = 0; i < 50; ++i) store.setStringForKey("avatar_" + std::to_string(i) + ".png", "1");
  std::int64_t n = 0;
  for (auto _ : state) store.setIntegerForKey("SAVE_GET_SERVICETIME", ++n);
}
BENCHMARK(BM_SettingsDurableWrite);

}  // namespace
