// The reports over the largest file they take (32,766 records), beside a plain loop that only
// reads the same bytes: the reports' reading should cost at most twice the reading itself. The
// detailed viewer's first page should cost at most twice the Simple Total, and the printout at
// most one and a half times one write per printed line.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dialogs/session.h"
#include "platform/lpt1_printer.h"
#include "platform/scripted/scripted_machine.h"
#include "reports/detailed_viewer.h"
#include "reports/printed_report.h"
#include "reports/simple_total.h"
#include "usage/usage_record.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRecords = 32766;

// A scripted PC whose printer is the host printer on a file.
class BenchMachine : public kx::platform::ScriptedMachine {
 public:
  explicit BenchMachine(const fs::path& root)
      : ScriptedMachine(root), Printer((root / "printout.prn").string(), root) {}
  void WriteLpt1(std::string_view bytes) override { Printer.Write(bytes); }
  kx::platform::Lpt1Printer Printer;
};

// A year of uses, about ninety a day, in the order a recorder writes them.
std::string YearOfUses() {
  std::string bytes;
  std::mt19937 random(7);
  for (int i = 0; i < kRecords; ++i) {
    const int dayOfYear = i * 365 / kRecords;
    const int month = 1 + dayOfYear / 31 % 12, day = 1 + dayOfYear % 28;
    const int start = static_cast<int>(random() % 1380), length = static_cast<int>(random() % 59);
    kx::UsageRecord r;
    r.StartYear = r.StopYear = 1996;
    r.StartMonth = r.StopMonth = static_cast<std::uint8_t>(month);
    r.StartDay = r.StopDay = static_cast<std::uint8_t>(day);
    r.StartHour = static_cast<std::uint8_t>(start / 60);
    r.StartMinute = static_cast<std::uint8_t>(start % 60);
    r.StopHour = static_cast<std::uint8_t>((start + length) / 60);
    r.StopMinute = static_cast<std::uint8_t>((start + length) % 60);
    const kx::UsageRecordBytes b = kx::EncodeUsageRecord(r);
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return bytes;
}

struct Fixture {
  Fixture() : Root(MakeRoot()), Machine(Root), Ui(Machine) {
    Ui.App.SelectedFile = "EDITOR.KXD";
    Ui.App.StartDate = "01-01-1996";
    Ui.App.EndDate = "12-31-1996";
  }
  ~Fixture() { fs::remove_all(Root); }
  static fs::path MakeRoot() {
    std::random_device random;
    const fs::path root =
        fs::temp_directory_path() / ("kronalyx-bench-" + std::to_string(random()));
    fs::create_directories(root / "KRONALYX");
    std::ofstream(root / "KRONALYX" / "EDITOR.KXD", std::ios::binary) << YearOfUses();
    return root;
  }
  fs::path Root;
  BenchMachine Machine;
  kx::dialogs::Session Ui;
};

// The same bytes, through the same drive, in the reader's chunks: nothing but the reading.
void BM_PlainReadInChunks(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    auto& drive = f.Ui.Pc.Machine.Drive;
    const int handle = drive.OpenRecordFile("c:\\kronalyx\\EDITOR.KXD");
    const std::int64_t length = drive.FileLength(handle);
    unsigned sum = 0;
    constexpr int kChunk = 4096 * 12;
    for (std::int32_t n = 1; (n - 1) * std::int64_t{kChunk} < length; ++n)
      for (char c : drive.ReadRecord(handle, n, kChunk)) sum += static_cast<unsigned char>(c);
    drive.Close(handle);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainReadInChunks)->Unit(benchmark::kMicrosecond);

// The same bytes read one 12-byte record at a time, as a plain loop over records would.
void BM_PlainReadPerRecord(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    auto& drive = f.Ui.Pc.Machine.Drive;
    const int handle = drive.OpenRecordFile("c:\\kronalyx\\EDITOR.KXD");
    const auto count = static_cast<std::int32_t>(drive.FileLength(handle) / 12);
    unsigned sum = 0;
    for (std::int32_t n = 1; n <= count; ++n)
      for (char c : drive.ReadRecord(handle, n, 12)) sum += static_cast<unsigned char>(c);
    drive.Close(handle);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainReadPerRecord)->Unit(benchmark::kMicrosecond);

void BM_SimpleTotal(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(kx::SimpleTotal(f.Ui, kx::ChosenReport(f.Ui.App)));
}
BENCHMARK(BM_SimpleTotal)->Unit(benchmark::kMicrosecond);

// Opening the viewer, reading every record into its list and drawing the first page; Enter
// then closes it.
void BM_FillViewer(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    f.Machine.Key("\r");
    kx::ShowDetailedReport(f.Ui, kx::ChosenReport(f.Ui.App));
  }
}
BENCHMARK(BM_FillViewer)->Unit(benchmark::kMicrosecond);

// The whole printout (about 630 pages) into a file through the host printer.
void BM_PrintToFile(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    kx::PrintReport(f.Ui, kx::ChosenReport(f.Ui.App));
    state.PauseTiming();
    fs::resize_file(f.Root / "printout.prn", 0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PrintToFile)->Unit(benchmark::kMillisecond);

// The floor of the printout above: its lines, each in one write to a file opened for
// appending, as a copy of them would go.
void BM_OneWritePerPrintedLine(benchmark::State& state) {
  Fixture f;
  kx::PrintReport(f.Ui, kx::ChosenReport(f.Ui.App));
  std::ifstream printed(f.Root / "printout.prn", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(printed, line);) lines.push_back(line + "\n");
  const fs::path copy = f.Root / "copy.prn";
  for (auto _ : state) {
    const int fd = ::open(copy.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    for (const std::string& line : lines)
      benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
    ::close(fd);
    state.PauseTiming();
    fs::resize_file(copy, 0);
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_OneWritePerPrintedLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
