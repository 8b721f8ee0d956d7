/*
 * Turns argv into a ReportOptions in two stages. The getopt_long loop stores each option and
 * checks values that come from a fixed set of words; the checks on combinations wait until the
 * loop is over, because options may come in any order. The names are collected last, from what
 * getopt_long leaves behind the options. Each refusal is thrown as a UsageError, which
 * RunReportCommand turns into a message and status 2. The parsing works through getopt's global
 * variables, so two calls must not run at the same time.
 */
#include "usage_report/report_options.h"

#include <getopt.h>

#include <string_view>

#include "usage_report/usage_error.h"

namespace kx::usage_report {

namespace {

// The ids of options that have no short form. They start at 1000 to stay above every character
// code, so none can be mistaken for 'h', 'V' or the ':' and '?' that getopt_long returns itself.
// kCount is the id of --count, not the number of entries.
enum OptionId {
  kDrive = 1000,
  kFrom,
  kTo,
  kPeriod,
  kBy,
  kUses,
  kFormat,
  kChart,
  kOutput,
  kNoArchive,
  kCount
};

// The null third field makes getopt_long return the fourth as the id instead of storing it. Help
// and version carry the letters of -h and -V, so both forms reach the same case. The row of zeros
// ends the table and must stay last. getopt_long also accepts unambiguous beginnings, such as
// --per for --period, so a new name here can make a shortened one ambiguous.
constexpr option kLongOptions[] = {{"drive", required_argument, nullptr, kDrive},
                                   {"from", required_argument, nullptr, kFrom},
                                   {"to", required_argument, nullptr, kTo},
                                   {"period", required_argument, nullptr, kPeriod},
                                   {"by", required_argument, nullptr, kBy},
                                   {"uses", no_argument, nullptr, kUses},
                                   {"format", required_argument, nullptr, kFormat},
                                   {"no-archive", no_argument, nullptr, kNoArchive},
                                   {"count", required_argument, nullptr, kCount},
                                   {"chart", no_argument, nullptr, kChart},
                                   {"output", required_argument, nullptr, kOutput},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, 'V'},
                                   {nullptr, 0, nullptr, 0}};

// Matches the exact lower-case word: "Week" is refused, and so is the empty value of "--by=".
SplitUnit UnitOf(std::string_view value) {
  if (value == "day") return SplitUnit::Day;
  if (value == "week") return SplitUnit::Week;
  if (value == "month") return SplitUnit::Month;
  throw UsageError("--by takes day, week or month, not \"" + std::string(value) + "\"");
}

// "period" is the default rule too, so giving it matters only after an earlier "--count whole",
// which it replaces.
CountingRule RuleOf(std::string_view value) {
  if (value == "period") return CountingRule::WithinPeriod;
  if (value == "whole") return CountingRule::WholeUses;
  throw UsageError("--count takes period or whole, not \"" + std::string(value) + "\"");
}

// Judges the word alone. Whether the format goes with the other options is decided after the loop,
// as --format may come before them.
OutputFormat FormatOf(std::string_view value) {
  if (value == "text") return OutputFormat::Text;
  if (value == "csv") return OutputFormat::Csv;
  if (value == "json") return OutputFormat::Json;
  if (value == "svg") return OutputFormat::Svg;
  if (value == "html") return OutputFormat::Html;
  if (value == "openmetrics") return OutputFormat::OpenMetrics;
  throw UsageError("--format takes text, csv, json, svg, html or openmetrics, not \"" +
                   std::string(value) + "\"");
}

// The charts go with the reports they draw.
void CheckPictures(const ReportOptions& options) {
  // The two formats that are pictures themselves. They go with --by, which sets the unit of their
  // rows, and without it they use the default unit, a day.
  const bool drawn = options.Format == OutputFormat::Svg || options.Format == OutputFormat::Html;
  // Comes before the test of the view, so "--chart --format svg" is told that svg is a chart
  // already, and not to add --by.
  if (options.Chart && options.Format != OutputFormat::Text)
    throw UsageError("--chart draws under --format text; svg and html are charts already");
  // Relies on View being final: --by must have turned it into Split before this function is
  // called, or "--by week --chart" would be refused as an overview.
  if (options.Chart && options.View == ReportView::Overview)
    throw UsageError("--chart draws the rows of --by or the uses of --uses: give one of them");
  if (drawn && options.View == ReportView::Uses)
    throw UsageError(std::string("--format ") +
                     (options.Format == OutputFormat::Svg ? "svg draws the rows of --by"
                                                          : "html holds the list of uses") +
                     ": leave out --uses");
}

}  // namespace

// When an option is repeated the last value wins, as with "--by day --by week", which gives weeks.
// --drive is the exception: its values add up in the order given.
ReportOptions ParseReportOptions(int argc, char** argv) {
  ReportOptions options;
  // Kept apart from View so that a clash with --uses is seen in either order. Were View set to
  // Split inside the loop, the later of the two options would silently replace the earlier.
  bool by = false;
  opterr = 0;  // the messages are ours
  // Zero, and not one, makes glibc's getopt also reset its hidden state, such as its place inside
  // a group of short options.
  optind = 0;  // and every call starts afresh
  // The colon at the start of the short options makes a missing value come back as ':' and not as
  // '?', which lets the two have different messages. The loop ends at -1, when no options remain.
  for (int id; (id = getopt_long(argc, argv, ":hV", kLongOptions, nullptr)) != -1;) {
    // optarg is null for an option that takes no value, and a std::string must not be built from
    // null.
    const std::string value = optarg ? optarg : "";
    switch (id) {
      case kDrive:
        options.Drives.push_back(value);
        break;
      case kFrom:
        options.From = value;
        break;
      case kTo:
        options.To = value;
        break;
      case kPeriod:
        options.Period = value;
        break;
      case kBy:
        options.Unit = UnitOf(value);
        by = true;
        break;
      case kUses:
        options.View = ReportView::Uses;
        break;
      case kFormat:
        options.Format = FormatOf(value);
        break;
      case kCount:
        options.Rule = RuleOf(value);
        break;
      case kNoArchive:
        options.WithArchive = false;
        break;
      case kChart:
        options.Chart = true;
        break;
      case kOutput:
        // "--output=" does count as having a value for getopt_long, so the empty name has to be
        // caught here; a set Output means a file to replace.
        if (value.empty()) throw UsageError("--output needs a file name");
        options.Output = value;
        break;
      case 'h':
        options.Help = true;
        break;
      case 'V':
        options.Version = true;
        break;
      case ':':
        // The value is missing only when the option is the last argument. getopt_long has then
        // stepped past it, so the option itself stands at optind - 1.
        throw UsageError(std::string("option ") + argv[optind - 1] + " needs a value");
      default:
        throw UsageError(std::string("unknown option ") + argv[optind - 1]);
    }
  }
  if (by && options.View == ReportView::Uses)
    throw UsageError("--by and --uses are two different reports: give one of them");
  // Has to stay between the test above, which needs to see the Uses that --uses set, and the
  // checks below, which read the final View.
  if (by) options.View = ReportView::Split;
  // Counters count all recorded time, or they would go down as the period moves on.
  if (options.Format == OutputFormat::OpenMetrics &&
      (options.View != ReportView::Overview || options.From || options.To || options.Period))
    throw UsageError(
        "--format openmetrics counts all recorded time, per program: it takes no --by, --uses, "
        "--period, --from or --to");
  CheckPictures(options);
  // getopt_long has moved the names behind the options in argv itself, keeping their order:
  // "EDITOR --uses OTHER" ends as "--uses EDITOR OTHER", with optind at EDITOR. Words after a bare
  // "--" are taken as names too, even if they begin with a dash.
  for (int i = optind; i < argc; ++i) options.Names.emplace_back(argv[i]);
  return options;
}

// The string is built on the first call and lives until the program ends, so the reference stays
// valid. The defaults told in it are written out by hand and must change together with those in
// ReportOptions, such as text output, counting within the period and the archive included.
const std::string& ReportHelpText() {
  static const std::string text =
      "usage: kronalyx-report [OPTIONS] [NAME...]\n"
      "Reports the time recorded in Kronalyx's usage data files, without a terminal.\n"
      "NAME (EDITOR or editor.kxd) limits the report to those data files.\n"
      "\n"
      "What to show (default: one row per data file, largest total first):\n"
      "  --by day|week|month    one row per day, week (from Sunday) or month\n"
      "  --uses                 every counted use, in time order, with its real start\n"
      "                         and stop and its minutes within the period\n"
      "  --count period|whole   how a use counts (default period; see Counting)\n"
      "Period (default: 30 days before today, to today):\n"
      "  --from DATE, --to DATE MM-DD-YYYY or YYYY-MM-DD, both days included\n"
      "  --period P             today, yesterday, week, last-week, month,\n"
      "                         last-month, year or all; --from and --to then\n"
      "                         replace its ends\n"
      "Data:\n"
      "  --drive DIR            the directory that is drive C (data in DIR/KRONALYX);\n"
      "                         give it again to merge drives: one row per file name\n"
      "                         (default: $KRONALYX_DRIVE_C, else\n"
      "                         $XDG_DATA_HOME/kronalyx/C, else\n"
      "                         ~/.local/share/kronalyx/C)\n"
      "  --no-archive           leave out the older records that the recorder moved\n"
      "                         to KRONALYX/ARCHIVE, which count by default\n"
      "Output:\n"
      "  --format text|csv|json aligned columns (default), RFC 4180 CSV or one JSON\n"
      "                         document; CSV and JSON give whole minutes and\n"
      "                         ISO 8601 local times\n"
      "  --format svg           a chart of the rows per day (or --by week, month),\n"
      "                         stacked per program, with each program's total\n"
      "  --format html          one page for a browser: the overview, that chart and\n"
      "                         the list of uses (left out above 2000 uses)\n"
      "  --chart                with --by, a bar under the table for each row; with\n"
      "                         --uses, a strip of the period, a line a day and a\n"
      "                         cell per half hour (coloured on a terminal unless\n"
      "                         NO_COLOR is set; # outside a UTF-8 locale)\n"
      "  --format openmetrics   counters of all recorded time for Prometheus (through\n"
      "                         node_exporter's textfile collector): seconds and uses\n"
      "                         per program and host, and the end of the last use\n"
      "  --output FILE          replace FILE with the report, whole, through a\n"
      "                         temporary file beside it (default: standard output)\n"
      "  -h, --help, -V, --version\n"
      "Options take their value as --name X or --name=X.\n"
      "\n"
      "Counting: by default (--count period) a use counts for its time within the\n"
      "period, so a use from 23:50 to 00:10 gives 10 minutes to each of the two days.\n"
      "--count whole counts as Kronalyx's Simple Total (F7) and Detailed Report (F8)\n"
      "count: a use counts, whole, only when it starts and stops within the period.\n"
      "--by splits the counted time at midnight between the days it touches. Either\n"
      "way records with a year before 1583 are left out. Every heading, CSV row and\n"
      "JSON document says which rule it counted by.\n"
      "\n"
      "Records left out (a stop before the start among them), records with no\n"
      "real date or time, a file that is not a whole number of records, a file of\n"
      "32,767 records or more (counted here, though Kronalyx cannot read it) and a\n"
      "file that cannot be read are reported on standard error, one line per file.\n"
      "Exit status: 0 when everything was counted, 1 when the report was printed\n"
      "but something was left out, a file was too long for Kronalyx, or the report\n"
      "could not be written, 2 for a bad command line.\n";
  return text;
}

}  // namespace kx::usage_report
