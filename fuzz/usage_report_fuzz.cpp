// kronalyx-report over arbitrary file bytes, periods, reports and formats: whatever a data
// file holds, the command may neither crash nor hang, and it ends with status 0 or 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dates/date_arith.h"
#include "fuzz_drive.h"
#include "usage_report/report_command.h"

// The first byte picks the report (bits 0-2), the format (bits 3-4) and whether the period is
// all (bit 5); the next four give the period: its first day from 1583 to about 2120, three days
// a step, and its length; the rest is the data file. A report per day has as many rows as the
// days its uses span, which a damaged record makes centuries: the rows' reports get a period
// of at most 1,024 days, so that a run's time is the harness's, not the size of the answer.
// The fourth format is the report's picture: the SVG of the rows, the strip of --uses
// --chart, the HTML page of the overview (which holds rows too, so its period is as short).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  kx::fuzz::WriteDataFile(data, size, 5);
  std::vector<std::string> args{"kronalyx-report", "--drive", kx::fuzz::Drive().string()};
  static const char* const kReports[][2] = {
      {"--by", "day"}, {"--by", "week"}, {"--by", "month"}, {"--uses", ""}, {"", ""}};
  for (const char* arg : kReports[(data[0] & 7) % 5])
    if (*arg) args.push_back(arg);
  const int report = (data[0] & 7) % 5;
  static const char* const kFormats[] = {"text", "csv", "json"};
  const bool picture = (data[0] >> 3 & 3) == 3;
  if (!picture)
    args.insert(args.end(), {"--format", kFormats[data[0] >> 3 & 3]});
  else if (report == 3)
    args.push_back("--chart");
  else
    args.insert(args.end(), {"--format", report < 3 ? "svg" : "html"});
  const bool rows = report < 3 || (picture && report == 4);
  const kx::DayNumber first = kx::fuzz::DayOf(data + 1);
  const kx::DayNumber last = first + kx::fuzz::TwoBytes(data + 3) % (rows ? 1024 : 65536);
  if (data[0] & 32 && !rows)
    args.insert(args.end(), {"--period", "all"});
  else
    args.insert(args.end(), {"--from", kx::Julian2Date(first), "--to", kx::Julian2Date(last)});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  const int status = kx::usage_report::RunReportCommand(static_cast<int>(argv.size() - 1),
                                                        argv.data(), 2451545, out, err);
  if (status != 0 && status != 1) std::abort();
  return 0;
}
