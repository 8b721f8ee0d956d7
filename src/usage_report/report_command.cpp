#include "usage_report/report_command.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/drive_c.h"
#include "usage_report/csv_format.h"
#include "usage_report/data_sources.h"
#include "usage_report/file_reports.h"
#include "usage_report/json_format.h"
#include "usage_report/overview.h"
#include "usage_report/period_split.h"
#include "usage_report/report_options.h"
#include "usage_report/text_format.h"
#include "usage_report/usage_error.h"
#include "usage_report/use_list.h"

namespace kx::usage_report {

namespace {

constexpr std::string_view kName = "kronalyx-report";

std::vector<platform::DriveC> OpenDrives(const std::vector<std::string>& directories) {
  std::vector<platform::DriveC> drives;
  if (directories.empty()) {
    try {
      drives.emplace_back(platform::DriveC::DefaultRoot());
    } catch (const std::runtime_error& noHome) {  // no home directory to find it in
      throw UsageError(noHome.what());
    }
  }
  for (const std::string& directory : directories) {
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error))
      throw UsageError("--drive " + directory + ": no such directory");
    drives.emplace_back(directory);
  }
  return drives;
}

template <class Report>
void Write(const Report& report, OutputFormat format, std::ostream& out) {
  switch (format) {
    case OutputFormat::Csv:
      return WriteCsv(report, out);
    case OutputFormat::Json:
      return WriteJson(report, out);
    case OutputFormat::Text:
      return WriteText(report, out);
  }
}

}  // namespace

int RunReportCommand(int argc, char** argv, DayNumber today, std::ostream& out, std::ostream& err) {
  ReportOptions options;
  RequestedPeriod period;
  std::vector<platform::DriveC> drives;
  std::vector<ProgramData> programs;
  try {
    options = ParseReportOptions(argc, argv);
    if (options.Help) {
      out << ReportHelpText();
      return 0;
    }
    if (options.Version) {
      out << kName << " " << KRONALYX_VERSION << "\n";
      return 0;
    }
    period = ResolvePeriod(options.Period, options.From, options.To, today);
    drives = OpenDrives(options.Drives);
    programs = SelectPrograms(ListPrograms(drives), options.Names, drives);
    for (ProgramData& program : programs)
      for (ProgramFile& file : program.Files) file.WithArchive = options.WithArchive;
  } catch (const UsageError& bad) {
    err << kName << ": " << bad.what() << "\nTry '" << kName << " --help'.\n";
    return 2;
  }
  std::vector<FileReport> reports;
  switch (options.View) {
    case ReportView::Overview:
      Write(BuildOverview(programs, period, options.Rule, reports), options.Format, out);
      break;
    case ReportView::Split:
      Write(BuildSplitReport(programs, period, options.Unit, options.Rule, reports), options.Format,
            out);
      break;
    case ReportView::Uses:
      Write(BuildUseList(programs, period, options.Rule, reports), options.Format, out);
      break;
  }
  for (const FileReport& report : reports)
    if (const std::string line = ProblemLine(report); !line.empty())
      err << kName << ": " << line << "\n";
  if (!out.flush()) {
    err << kName << ": the report could not be written\n";
    return 1;
  }
  return LeftSomethingOut(reports) ? 1 : 0;
}

}  // namespace kx::usage_report
