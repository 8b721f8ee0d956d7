// The foundation's hot paths: date conversions (two per usage record in every report), the
// directory scan behind start-up and the file chooser, and saving and restoring the screen
// under a window.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/program_dates.h"
#include "platform/pc.h"
#include "platform/scripted/scripted_machine.h"
#include "toolkit/general.h"
#include "usage/catalogue.h"

namespace {

namespace fs = std::filesystem;

// Empties the directory first, so that files left there by a run that was cut short do not add to
// what the scan finds.
fs::path TemporaryDrive(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("kronalyx-bench-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir / "KRONALYX");
  return dir;
}

void BM_Date2Julian(benchmark::State& state) {
  const std::string dates[] = {"01-05-1997", "12-31-9999", "02-29-2000", "07-04-1776"};
  std::size_t i = 0;
  // The mask steps i through 0, 1, 2, 3 and back to 0, which works only while the number of dates
  // is a power of two.
  for (auto _ : state) benchmark::DoNotOptimize(kx::Date2Julian(dates[i++ & 3]));
}
BENCHMARK(BM_Date2Julian);

void BM_Julian2Date(benchmark::State& state) {
  kx::DayNumber day = 0;
  // The remainder keeps the days between 2299239 and 5299238 however many iterations the library
  // chooses.
  for (auto _ : state) benchmark::DoNotOptimize(kx::Julian2Date(2299239 + (day++ % 3000000)));
}
BENCHMARK(BM_Julian2Date);

void BM_ScanDataFiles(benchmark::State& state) {
  const fs::path root = TemporaryDrive("scan");
  // A fixed seed gives the same file names in each run, so that timings can be compared.
  std::mt19937 random(1);
  for (int i = 0; i < state.range(0); ++i)
    std::ofstream(root / "KRONALYX" / ("U" + std::to_string(random() % 10000000) + ".KXD"));
  kx::platform::ScriptedMachine machine(root);
  kx::UsePc(machine);
  for (auto _ : state) kx::ScanDataFiles(kx::App(), kx::Pc().Drive);
  // Taken from the application's state and not from the argument, since two equal random names
  // make one file.
  state.counters["files"] = kx::App().FileCount;
  fs::remove_all(root);
}
BENCHMARK(BM_ScanDataFiles)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SaveAndRestoreWholeScreen(benchmark::State& state) {
  const fs::path root = TemporaryDrive("screen");
  kx::platform::ScriptedMachine machine(root);
  kx::UsePc(machine);
  std::string buffer;
  for (auto _ : state) {
    // Rows 1 to 25 and columns 1 to 80. The buffer lives outside the loop, so later rounds reuse
    // the same string.
    kx::SaveScreenRect(1, 1, 25, 80, buffer);
    kx::RestoreScreenRect(1, 1, buffer);
  }
  fs::remove_all(root);
}
BENCHMARK(BM_SaveAndRestoreWholeScreen);

}  // namespace

BENCHMARK_MAIN();
