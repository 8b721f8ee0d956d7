#pragma once
// The command line of kronalyx-report: options through getopt_long, in the forms --name X
// and --name=X, anywhere among the names.

#include <optional>
#include <string>
#include <vector>

#include "usage_report/report_data.h"

namespace kx::usage_report {

enum class ReportView { Overview, Split, Uses };
enum class OutputFormat { Text, Csv, Json, Svg, Html, OpenMetrics };

struct ReportOptions {
  bool Help = false;
  bool Version = false;
  std::vector<std::string> Names;   // data files to report on; none: every one
  std::vector<std::string> Drives;  // drive C directories; none: the program's own
  std::optional<std::string> From, To, Period;
  ReportView View = ReportView::Overview;
  SplitUnit Unit = SplitUnit::Day;
  OutputFormat Format = OutputFormat::Text;
  bool WithArchive = true;  // the records the recorder moved to the archive count too
  CountingRule Rule = CountingRule::WithinPeriod;
  bool Chart = false;                 // bars or a strip under the text
  std::optional<std::string> Output;  // a file to replace whole; none: standard output
};

// Throws UsageError for an unknown option, a missing or bad value, or reports that exclude
// each other. Dates and periods are checked when the period is resolved.
ReportOptions ParseReportOptions(int argc, char** argv);

// The text of --help.
const std::string& ReportHelpText();

}  // namespace kx::usage_report
