// kronalyx-report over arbitrary file bytes, periods, reports and formats: whatever a data
// file holds, the command may neither crash nor hang, and it ends with status 0 or 1.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dates/date_arith.h"
#include "usage_report/report_command.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Drive() {
  static const fs::path root = [] {
    const fs::path dir =
        fs::temp_directory_path() / ("kronalyx-report-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir / "KRONALYX");
    return dir;
  }();
  return root;
}

// A day from 1583 to about 2120, picked by two bytes.
std::string PeriodDate(const std::uint8_t* bytes) {
  return kx::Julian2Date(2299239 + (bytes[0] | bytes[1] << 8) * 3);
}

}  // namespace

// The first byte picks the report (bits 0-2), the format (bits 3-4) and whether the period is
// all (bit 5); the next four give the period, as the reports' fuzzer takes them; the rest is
// the data file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  {
    std::ofstream out(Drive() / "KRONALYX" / "FUZZ.KXD", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 5), static_cast<std::streamsize>(size - 5));
  }
  std::vector<std::string> args{"kronalyx-report", "--drive", Drive().string()};
  static const char* const kReports[][2] = {
      {"--by", "day"}, {"--by", "week"}, {"--by", "month"}, {"--uses", ""}, {"", ""}};
  for (const char* arg : kReports[(data[0] & 7) % 5])
    if (*arg) args.push_back(arg);
  static const char* const kFormats[] = {"text", "csv", "json", "text"};
  args.insert(args.end(), {"--format", kFormats[data[0] >> 3 & 3]});
  std::string from = PeriodDate(data + 1), to = PeriodDate(data + 3);
  if (kx::DayNumberOf(kx::DateMonth(from), kx::DateDay(from), kx::DateYear(from)) >
      kx::DayNumberOf(kx::DateMonth(to), kx::DateDay(to), kx::DateYear(to)))
    std::swap(from, to);
  if (data[0] & 32)
    args.insert(args.end(), {"--period", "all"});
  else
    args.insert(args.end(), {"--from", from, "--to", to});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  const int status = kx::usage_report::RunReportCommand(static_cast<int>(argv.size() - 1),
                                                        argv.data(), 2451545, out, err);
  if (status != 0 && status != 1) std::abort();
  return 0;
}
