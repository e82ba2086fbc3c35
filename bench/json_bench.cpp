// A back-end answer of about 1 MiB (a list of 5,000 records) decoded into
// values by parseJson, against nlohmann::json building its own document from
// the same text: the baseline, the work the decoder once did before turning
// that document into values.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "base/json.h"

namespace felt {
namespace {

std::string answer() {
  std::string text = R"({"code":0,"list":[)";
  for (int i = 0; i < 5000; ++i) {
    if (i > 0) text += ',';
    text += R"({"id":)" + std::to_string(100000 + i) + R"(,"name":"table )" + std::to_string(i) +
            R"(","minBet":500,"maxBet":250000,"seats":[1,2,3,4,5,6],"open":true,"rate":0.05,)"
            R"("tags":["teen patti","classic"],"desc":"a table for players who like the classic game"})";
  }
  return text + "]}";
}

void BM_JsonAnswerToValues(benchmark::State& state) {
  const std::string text = answer();
  for (auto _ : state) benchmark::DoNotOptimize(parseJson(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_JsonAnswerDocumentOnly(benchmark::State& state) {
  const std::string text = answer();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_JsonAnswerDocumentOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonAnswerToValues)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace felt
