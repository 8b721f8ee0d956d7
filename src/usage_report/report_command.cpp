#include "usage_report/report_command.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/drive_c.h"
#include "usage_report/csv_format.h"
#include "usage_report/data_sources.h"
#include "usage_report/file_replacement.h"
#include "usage_report/file_reports.h"
#include "usage_report/html_page.h"
#include "usage_report/json_format.h"
#include "usage_report/openmetrics_format.h"
#include "usage_report/overview.h"
#include "usage_report/period_split.h"
#include "usage_report/report_options.h"
#include "usage_report/svg_chart.h"
#include "usage_report/terminal_chart.h"
#include "usage_report/text_format.h"
#include "usage_report/usage_error.h"
#include "usage_report/use_list.h"
#include "usage_report/use_stream.h"

namespace kx::usage_report {

namespace {

constexpr std::string_view kName = "kronalyx-report";

template <class Report>
void Write(const Report& report, const ReportOptions& options, bool outIsTerminal,
           std::ostream& out) {
  switch (options.Format) {
    case OutputFormat::Csv:
      return WriteCsv(report, out);
    case OutputFormat::Json:
      return WriteJson(report, out);
    case OutputFormat::Svg:
    case OutputFormat::Html:         // written by WritePicture
    case OutputFormat::OpenMetrics:  // the all-time overview only, written by the command
    case OutputFormat::Text:
      break;
  }
  WriteText(report, out);
  if constexpr (!std::is_same_v<Report, Overview>)
    if (options.Chart) WriteTextChart(report, ChartLookFromEnvironment(outIsTerminal), out);
}

// The writer of the use list a use at a time, or none when the format needs the whole list.
std::unique_ptr<UseSink> UseWriter(const ReportOptions& options, std::ostream& out) {
  switch (options.Format) {
    case OutputFormat::Csv:
      return CsvUseWriter(out);
    case OutputFormat::Json:
      return JsonUseWriter(out);
    case OutputFormat::Text:
      return options.Chart ? nullptr : TextUseWriter(out);
    default:
      return nullptr;
  }
}

// The chart, or the page of all three reports; the messages come from the overview's reading.
void WritePicture(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                  const ReportOptions& options, std::vector<FileReport>& reports,
                  std::ostream& out) {
  if (options.Format == OutputFormat::Svg)
    return WriteSvg(BuildSplitReport(programs, period, options.Unit, options.Rule, reports), out);
  const Overview overview = BuildOverview(programs, period, options.Rule, reports);
  std::vector<FileReport> again;
  const SplitReport split = BuildSplitReport(programs, period, options.Unit, options.Rule, again);
  const UseList uses = BuildUseList(programs, period, options.Rule, again);
  WriteHtml(overview, split, uses, out);
}

}  // namespace

int RunReportCommand(int argc, char** argv, DayNumber today, std::ostream& out, std::ostream& err,
                     bool outIsTerminal) {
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
    period = options.Format == OutputFormat::OpenMetrics
                 ? NamedPeriod("all", today)
                 : ResolvePeriod(options.Period, options.From, options.To, today);
    drives = OpenDrives(options.Drives);
    CheckDataDirectories(drives);
    programs = SelectPrograms(ListPrograms(drives), options.Names, drives);
    for (ProgramData& program : programs)
      for (ProgramFile& file : program.Files) file.WithArchive = options.WithArchive;
  } catch (const UsageError& bad) {
    err << kName << ": " << bad.what() << "\nTry '" << kName << " --help'.\n";
    return 2;
  } catch (const UnreadableDataError& unreadable) {
    err << kName << ": " << unreadable.what() << "\n";
    return 1;
  }
  std::vector<FileReport> reports;
  // --output: written beside the file as it is made, and put in its place once complete. A
  // file that cannot be made is told after the report's own messages, as a write that fails.
  std::optional<FileReplacement> replacement;
  std::string replacementFailure;
  std::ostream nowhere(nullptr);
  if (options.Output) {
    try {
      replacement.emplace(*options.Output);
    } catch (const std::runtime_error& failed) {
      replacementFailure = failed.what();
    }
  }
  std::ostream& to = !options.Output ? out : replacement ? replacement->Stream() : nowhere;
  const bool toTerminal = outIsTerminal && !options.Output;
  if (options.Format == OutputFormat::OpenMetrics) {
    // The overview of all time: whatever the overview counts, the counters count, archived
    // records with the rest. Over all time each use counts whole under either rule; the
    // command's own has no 32-bit sum to stop a file.
    WriteOpenMetrics(BuildOverview(programs, period, CountingRule::WithinPeriod, reports),
                     HostName(), to);
  } else if (options.Format == OutputFormat::Svg || options.Format == OutputFormat::Html) {
    WritePicture(programs, period, options, reports, to);
  } else {
    switch (options.View) {
      case ReportView::Overview:
        Write(BuildOverview(programs, period, options.Rule, reports), options, toTerminal, to);
        break;
      case ReportView::Split:
        Write(BuildSplitReport(programs, period, options.Unit, options.Rule, reports), options,
              toTerminal, to);
        break;
      case ReportView::Uses:
        if (const std::unique_ptr<UseSink> sink = UseWriter(options, to))
          StreamUseList(programs, period, options.Rule, reports, *sink);
        else  // the chart looks at every use before it is drawn
          Write(BuildUseList(programs, period, options.Rule, reports), options, toTerminal, to);
        break;
    }
  }
  for (const FileReport& report : reports)
    if (const std::string line = ProblemLine(report); !line.empty())
      err << kName << ": " << line << "\n";
  if (options.Output) {
    try {
      if (replacement) replacement->Commit();
    } catch (const std::runtime_error& failed) {
      replacementFailure = failed.what();
    }
    if (!replacementFailure.empty()) {
      err << kName << ": " << replacementFailure << "\n";
      return 1;
    }
  } else if (!out.flush()) {
    err << kName << ": the report could not be written\n";
    return 1;
  }
  return LeftSomethingOut(reports) ? 1 : 0;
}

}  // namespace kx::usage_report
