// kronalyx-report's outputs side by side over a year of 20 programs, each used one to three
// times a day: the text table, its chart, the SVG chart and the HTML page, each with the
// reading and counting it needs, and the bytes each writes (the pictures should stay under
// 1 MB).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "dates/calendar_units.h"
#include "dates/date_arith.h"
#include "usage/data_file_writer.h"
#include "usage_report/report_command.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPrograms = 20;

// Counts what is written and keeps none of it.
class CountingBuffer : public std::streambuf {
 public:
  std::int64_t Bytes = 0;

 protected:
  // No put area is ever set, so single characters arrive here and blocks in xsputn; both must
  // count. Returning anything but end-of-file tells the stream that the write succeeded.
  int_type overflow(int_type c) override {
    ++Bytes;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    Bytes += n;
    return n;
  }
};

// Turns a minute of the day into hours and minutes: 487 becomes 08:07.
std::string Clock(int minute) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minute / 60, minute % 60);
  return text;
}

struct YearDrive {
  YearDrive() {
    std::random_device seed;
    Root = fs::temp_directory_path() / ("kronalyx-formats-bench-" + std::to_string(seed()));
    fs::create_directories(Root / "KRONALYX");
    for (int p = 0; p < kPrograms; ++p) {
      std::vector<kx::UsageRecord> records;
      // 1996 is a leap year, so days 0 to 365 run from 1 January to 31 December.
      for (int day = 0; day < 366; ++day) {
        const std::string date = kx::DisplayDate(kx::DateOf(kx::DayNumberOf(1, 1, 1996) + day));
        // The bound is 0, 1 or 2, which gives one to three uses. Program 1 on day 1 has three,
        // starting at 08:07, 13:07 and 18:07.
        for (int use = 0; use <= (day + p) % 3; ++use) {
          // Both ends get the same date below, so no use may pass midnight. The latest start is
          // 480 + 600 + 133 = 1213 (20:13) and the longest use 109 minutes, which ends by 22:02.
          // Starts 300 minutes apart also keep one program's uses from overlapping.
          const int start = 8 * 60 + use * 300 + p * 7, stop = start + 20 + (day * 13 + p) % 90;
          records.push_back(
              *kx::ParseUsageLine(date + " " + Clock(start) + " " + date + " " + Clock(stop)));
        }
      }
      kx::WriteDataFile(Root / "KRONALYX" / ("PROG" + std::to_string(p) + ".KXD"), records, false);
    }
  }
  ~YearDrive() { fs::remove_all(Root); }
  fs::path Root;
};

void Format(benchmark::State& state, std::vector<std::string> args) {
  // Built on the first call and shared by the formats after it, so writing the year's files stays
  // outside the timed loop.
  static YearDrive drive;
  args.insert(args.begin(), {"kronalyx-report", "--drive", drive.Root.string(), "--from",
                             "1996-01-01", "--to", "1996-12-31"});
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change from here on.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    // New buffers each time, so bytes holds one run's output and not a sum; errors are counted
    // apart and left out.
    CountingBuffer counted, errors;
    std::ostream out(&counted), err(&errors);
    benchmark::DoNotOptimize(kx::usage_report::RunReportCommand(
        static_cast<int>(argv.size() - 1), argv.data(), kx::DayNumberOf(12, 31, 1996), out, err));
    bytes = counted.Bytes;
  }
  state.counters["output_KiB"] = static_cast<double>(bytes) / 1024;
}

BENCHMARK_CAPTURE(Format, text_by_day, {"--by", "day"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Format, text_by_day_chart, {"--by", "day", "--chart"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Format, text_uses, {"--uses"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Format, text_uses_chart, {"--uses", "--chart"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Format, svg_by_day, {"--format", "svg"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Format, html, {"--format", "html"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
