// What the recorder costs: one look at /proc in watch mode, and one locked append.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "recorder/process_watch.h"
#include "usage/record_append.h"

namespace {

void BM_RunningProgramNames(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kx::RunningProgramNames());
}
BENCHMARK(BM_RunningProgramNames)->Unit(benchmark::kMicrosecond);

void BM_AppendOneRecord(benchmark::State& state) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("kronalyx-bench-" + std::to_string(::getpid()) + ".KXD");
  const kx::UsageRecord record{1997, 1, 1, 0, 10, 1997, 1, 1, 30, 11};
  // The file stays between iterations, so it grows by one record each time and only the first
  // append can find it missing. The process number in its name keeps two benchmarks running at
  // once from sharing it.
  for (auto _ : state) kx::AppendUsageRecords(file, std::span(&record, 1));
  std::filesystem::remove(file);
}
BENCHMARK(BM_AppendOneRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
