// kronalyx-report's overview over 100 data files of up to 32,766 records each, beside a plain
// read of the same bytes through the same drive: the overview should cost at most three times
// the reading, and its heap should not grow with the records (the list of uses may).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <string>

#include "platform/drive_c.h"
#include "usage/usage_record.h"
#include "usage_report/data_sources.h"
#include "usage_report/overview.h"
#include "usage_report/use_list.h"

namespace {

// The heap in use and its peak, for the memory figures.
std::atomic<std::int64_t> gHeapInUse{0}, gHeapPeak{0};

}  // namespace

// Not inlined: the compiler would then pair a caller's new with the free inside.
[[gnu::noinline]] void* operator new(std::size_t size) {
  void* block = std::malloc(size);
  if (!block) throw std::bad_alloc();
  const auto now = gHeapInUse += static_cast<std::int64_t>(malloc_usable_size(block));
  for (std::int64_t peak = gHeapPeak; now > peak && !gHeapPeak.compare_exchange_weak(peak, now);)
    ;
  return block;
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
  gHeapInUse -= static_cast<std::int64_t>(malloc_usable_size(block));
  std::free(block);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

namespace fs = std::filesystem;
namespace ur = kx::usage_report;
constexpr int kFiles = 100;

// A drive C of 100 data files, each of the given number of uses spread over a year.
class BenchDrive {
 public:
  explicit BenchDrive(int records) {
    std::random_device seed;
    Root = fs::temp_directory_path() / ("kronalyx-report-bench-" + std::to_string(seed()));
    fs::create_directories(Root / "KRONALYX");
    std::mt19937 random(5);
    for (int f = 0; f < kFiles; ++f) {
      std::string bytes;
      for (int i = 0; i < records; ++i) {
        const int day = i * 365 / records, start = static_cast<int>(random() % 1380);
        const int stop = start + static_cast<int>(random() % 59);
        kx::UsageRecord r;
        r.StartYear = r.StopYear = 1996;
        r.StartMonth = r.StopMonth = static_cast<std::uint8_t>(1 + day / 31 % 12);
        r.StartDay = r.StopDay = static_cast<std::uint8_t>(1 + day % 28);
        r.StartHour = static_cast<std::uint8_t>(start / 60);
        r.StartMinute = static_cast<std::uint8_t>(start % 60);
        r.StopHour = static_cast<std::uint8_t>(stop / 60);
        r.StopMinute = static_cast<std::uint8_t>(stop % 60);
        const kx::UsageRecordBytes b = kx::EncodeUsageRecord(r);
        bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
      }
      std::ofstream(Root / "KRONALYX" / ("PROG" + std::to_string(f) + ".KXD"), std::ios::binary)
          << bytes;
    }
    Drives.emplace_back(Root);
  }
  ~BenchDrive() { fs::remove_all(Root); }
  fs::path Root;
  std::vector<kx::platform::DriveC> Drives;
};

BenchDrive& DriveOf(int records) {
  static std::map<int, std::unique_ptr<BenchDrive>> drives;
  auto& drive = drives[records];
  if (!drive) drive = std::make_unique<BenchDrive>(records);
  return *drive;
}

// The year 1996, in which every use lies: each record is counted.
ur::RequestedPeriod Year() { return {kx::DayNumberOf(1, 1, 1996), kx::DayNumberOf(12, 31, 1996)}; }

void Records(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kFiles * state.range(0));
}

// Every file opened, read in the reader's chunks and its bytes summed: nothing but reading.
void BM_PlainRead(benchmark::State& state) {
  BenchDrive& bench = DriveOf(static_cast<int>(state.range(0)));
  auto& drive = bench.Drives.front();
  for (auto _ : state) {
    unsigned sum = 0;
    for (const auto& program : ur::ListPrograms(bench.Drives)) {
      const int handle = drive.OpenRecordFile("C:\\KRONALYX\\" + program.Name);
      const std::int64_t length = drive.FileLength(handle);
      constexpr int kChunk = 4096 * 12;
      for (std::int32_t n = 1; (n - 1) * std::int64_t{kChunk} < length; ++n)
        for (char c : drive.ReadRecord(handle, n, kChunk)) sum += static_cast<unsigned char>(c);
      drive.Close(handle);
    }
    benchmark::DoNotOptimize(sum);
  }
  Records(state);
}
BENCHMARK(BM_PlainRead)->Arg(1000)->Arg(32766)->Unit(benchmark::kMillisecond);

// The report's work on the same files, and the heap it needed at its peak.
template <class Build>
void Report(benchmark::State& state, Build build) {
  BenchDrive& bench = DriveOf(static_cast<int>(state.range(0)));
  std::int64_t peak = 0;
  for (auto _ : state) {
    const auto programs = ur::ListPrograms(bench.Drives);
    gHeapPeak = gHeapInUse.load();
    const std::int64_t before = gHeapInUse;
    std::vector<ur::FileReport> reports;
    benchmark::DoNotOptimize(build(programs, reports));
    peak = std::max(peak, gHeapPeak - before);
  }
  state.counters["heap_peak_KiB"] = static_cast<double>(peak) / 1024;
  Records(state);
}

void BM_Overview(benchmark::State& state) {
  Report(state, [](const auto& programs, auto& reports) {
    return ur::BuildOverview(programs, Year(), ur::CountingRule::WholeUses, reports).Total.Minutes;
  });
}
BENCHMARK(BM_Overview)->Arg(1000)->Arg(8192)->Arg(32766)->Unit(benchmark::kMillisecond);

// The command's default rule: every record read, each use clipped to the period.
void BM_OverviewWithinPeriod(benchmark::State& state) {
  Report(state, [](const auto& programs, auto& reports) {
    return ur::BuildOverview(programs, Year(), ur::CountingRule::WithinPeriod, reports)
        .Total.Minutes;
  });
}
BENCHMARK(BM_OverviewWithinPeriod)->Arg(1000)->Arg(32766)->Unit(benchmark::kMillisecond);

void BM_UseList(benchmark::State& state) {
  Report(state, [](const auto& programs, auto& reports) {
    return ur::BuildUseList(programs, Year(), ur::CountingRule::WholeUses, reports).Total;
  });
}
BENCHMARK(BM_UseList)->Arg(1000)->Arg(32766)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
