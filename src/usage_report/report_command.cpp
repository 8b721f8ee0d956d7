/*
 * Takes one command line from its arguments to an exit status: it parses the options, resolves the
 * period, gathers the programs' files, builds the chosen report and hands it to the writer of the
 * chosen format. Status 2 can only come from the first stage, before the --output file is touched.
 * The functions that build or stream a report also fill a shared list of FileReport, and the
 * messages on err and the final status are read from it, so those steps have to follow the
 * writing.
 */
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
#include "usage_report/use_stream.h"

namespace kx::usage_report {

namespace {

constexpr std::string_view kName = "kronalyx-report";

template <class Report>
void Write(const Report& report, const ReportOptions& options, bool outIsTerminal,
           std::ostream& out) {
  // Svg, Html and OpenMetrics are dispatched by RunReportCommand before it calls Write, so their
  // cases only keep the switch complete; with no default, a compiler can warn when a new format is
  // added.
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
  // The chart call is not even compiled for an Overview. Nothing is lost by it, as the parser
  // refuses --chart without --by or --uses.
  if constexpr (!std::is_same_v<Report, Overview>)
    if (options.Chart) WriteTextChart(report, ChartLookFromEnvironment(outIsTerminal), out);
}

// The writer of the use list a use at a time.
std::unique_ptr<UseSink> UseWriter(const ReportOptions& options, std::ostream& out) {
  switch (options.Format) {
    case OutputFormat::Csv:
      return CsvUseWriter(out);
    case OutputFormat::Json:
      return JsonUseWriter(out);
    // Only Text arrives here: the parser refuses --uses together with svg, html or openmetrics.
    default:
      return TextUseWriter(out);
  }
}

// Keeps the order of programs, so a position in the names is also a position in the list that
// StreamUseList is given.
std::vector<std::string> ProgramNames(const std::vector<ProgramData>& programs) {
  std::vector<std::string> names;
  for (const ProgramData& program : programs) names.push_back(program.Name);
  return names;
}

// The list of uses as text with its strip under it, which is drawn once every use is in.
void WriteStrippedUses(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                       CountingRule rule, bool outIsTerminal, std::vector<FileReport>& reports,
                       std::ostream& out) {
  // Passes each call on to both sinks, so one reading of the files feeds the list and the strip.
  // It holds references only: the text writer and the strip must outlive it.
  class Both : public UseSink {
   public:
    Both(UseSink& text, UseStrip& strip) : Text(text), Strip(strip) {}
    void Begin(const RequestedPeriod& period, CountingRule rule) override {
      Text.Begin(period, rule);
      Strip.Begin(period, rule);
    }
    void Use(const std::string& program, const UseSpan& span, std::int64_t minutes) override {
      Text.Use(program, span, minutes);
      Strip.Use(program, span, minutes);
    }
    void ProgramUse(std::size_t program, const std::string& name, const UseSpan& span,
                    std::int64_t minutes) override {
      Text.ProgramUse(program, name, span, minutes);
      Strip.ProgramUse(program, name, span, minutes);
    }
    void End(std::int64_t total, std::int64_t uses) override {
      Text.End(total, uses);
      Strip.End(total, uses);
    }

   private:
    UseSink& Text;
    UseStrip& Strip;
  };
  const std::unique_ptr<UseSink> text = TextUseWriter(out);
  UseStrip strip(ProgramNames(programs));
  Both both(*text, strip);
  StreamUseList(programs, period, rule, reports, both);
  strip.Write(ChartLookFromEnvironment(outIsTerminal), out);
}

// The chart, or the page of all three reports; the messages come from the overview's reading.
void WritePicture(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                  const ReportOptions& options, std::vector<FileReport>& reports,
                  std::ostream& out) {
  // An SVG needs a single reading, so its messages go straight into reports.
  if (options.Format == OutputFormat::Svg)
    return WriteSvg(BuildSplitReport(programs, period, options.Unit, options.Rule, reports), out);
  const Overview overview = BuildOverview(programs, period, options.Rule, reports);
  // Takes what the second and third readings of the same files find and is dropped on return, so
  // reports keeps the findings of the first reading alone.
  std::vector<FileReport> again;
  const SplitReport split = BuildSplitReport(programs, period, options.Unit, options.Rule, again);
  PageUses uses(ProgramNames(programs));
  StreamUseList(programs, period, options.Rule, again, uses);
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
    // Tested once the whole line has parsed, so a bad option beside --help still ends in status 2,
    // but before any drive is opened, so neither answer depends on the data. With both given, help
    // wins.
    if (options.Help) {
      out << ReportHelpText();
      return 0;
    }
    if (options.Version) {
      out << kName << " " << KRONALYX_VERSION << "\n";
      return 0;
    }
    // The parser has already refused --period, --from and --to with openmetrics, so fixing the
    // period here overrides nothing the user gave.
    period = options.Format == OutputFormat::OpenMetrics
                 ? NamedPeriod("all", today)
                 : ResolvePeriod(options.Period, options.From, options.To, today);
    drives = OpenDrives(options.Drives);
    CheckDataDirectories(drives);
    programs = SelectPrograms(ListPrograms(drives), options.Names, drives);
    // The listing and selecting calls are not given this option, so it is set on each file here,
    // before anything is built from the programs.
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
  // A stream without a buffer, which discards what is written to it. When the --output file cannot
  // be opened the report is still built into it, so that reports is filled and the messages about
  // the data files still come out.
  std::ostream nowhere(nullptr);
  if (options.Output) {
    try {
      replacement.emplace(*options.Output);
    } catch (const std::runtime_error& failed) {
      replacementFailure = failed.what();
    }
  }
  std::ostream& to = !options.Output ? out : replacement ? replacement->Stream() : nowhere;
  // A report that goes to a file is not treated as terminal output, even when standard output is a
  // terminal.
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
        // The use writer in the other branch is a temporary that lives until the end of its
        // statement, so it outlasts the streaming.
        if (options.Chart && options.Format == OutputFormat::Text)
          WriteStrippedUses(programs, period, options.Rule, toTerminal, reports, to);
        else
          StreamUseList(programs, period, options.Rule, reports, *UseWriter(options, to));
        break;
    }
  }
  // An empty line means there is nothing to tell about that file.
  for (const FileReport& report : reports)
    if (const std::string line = ProblemLine(report); !line.empty())
      err << kName << ": " << line << "\n";
  if (options.Output) {
    try {
      if (replacement) replacement->Commit();
    } catch (const std::runtime_error& failed) {
      replacementFailure = failed.what();
    }
    // Holds the failure of either step, opening or committing; Commit is tried only if the opening
    // worked, so one never hides the other.
    if (!replacementFailure.empty()) {
      err << kName << ": " << replacementFailure << "\n";
      return 1;
    }
  } else if (!out.flush()) {
    // A stream keeps its error state, so testing it after the flush also catches a write that
    // failed earlier in the report.
    err << kName << ": the report could not be written\n";
    return 1;
  }
  // A report written in full still gives 1 if its files had something left out.
  return LeftSomethingOut(reports) ? 1 : 0;
}

}  // namespace kx::usage_report
