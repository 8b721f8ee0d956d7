/*
 * Writes the whole report as one HTML page: heading, overview table, chart and list of uses. The
 * uses are gathered first by PageUses, which takes Begin, one call per use and End, counting them
 * all but keeping rows only up to kMostListedUses. WriteHtml then reads that collection together
 * with the overview and the split report, and prints either the list or a sentence with its count
 * and time. Program names pass through EscapeMarkup on their way into the tables.
 */
#include "usage_report/html_page.h"

#include <algorithm>
#include <string>

#include "usage_report/markup_escape.h"
#include "usage_report/report_wording.h"
#include "usage_report/svg_chart.h"

namespace kx::usage_report {

namespace {

// Wide enough for the chart on a screen; on paper the page's own width, headings kept with
// what follows, and each table's head again on every page.
constexpr const char* kStyle = R"(body { font-family: "DejaVu Sans", Verdana, Arial, sans-serif;
  color: #000; background: #fff; margin: 2em auto; max-width: 62em; padding: 0 1em; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.15em; margin-top: 1.6em; }
.rule { margin: 0.2em 0; color: #333; }
table { border-collapse: collapse; }
th, td { padding: 0.2em 0.8em; text-align: left; border-bottom: 1px solid #ccc; }
th { border-bottom: 2px solid #000; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
tfoot td { font-weight: bold; border-top: 2px solid #000; border-bottom: none; }
figure { margin: 1em 0; }
figure svg { width: 100%; height: auto; }
@media print {
  body { margin: 0; max-width: none; font-size: 10pt; }
  h2 { break-after: avoid; }
  figure { break-inside: avoid; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
}
)";

std::string MomentOrDash(const std::optional<std::int64_t>& moment) {
  return moment ? DisplayMoment(*moment) : "-";
}

// The name is given apart from the row, so that the total can use the same columns under its own
// label.
void OverviewRowHtml(const OverviewRow& row, const std::string& name, std::ostream& out) {
  out << "<tr><td>" << EscapeMarkup(name) << "</td><td class=\"n\">" << HoursMinutes(row.Minutes)
      << "</td><td class=\"n\">" << row.Uses << "</td><td>" << MomentOrDash(row.FirstStart)
      << "</td><td>" << MomentOrDash(row.LastStop) << "</td></tr>\n";
}

std::string Thousands(std::size_t number) {
  std::string text = std::to_string(number);
  // Works from the right, so the places still to come do not shift: 1234567 becomes 1234,567 and
  // then 1,234,567.
  for (std::size_t at = text.size(); at > 3; at -= 3) text.insert(at - 3, ",");
  return text;
}

}  // namespace

// ProgramUse takes positions in this list, so its caller must number the programs in the order
// given here.
PageUses::PageUses(std::vector<std::string> programs) { List.Programs = std::move(programs); }

void PageUses::Begin(const RequestedPeriod& period, CountingRule rule) {
  List.Period = period;
  List.Rule = rule;
}

void PageUses::Use(const std::string& program, const UseSpan& span, std::int64_t minutes) {
  std::vector<std::string>& programs = List.Programs;
  // For a program not yet listed find gives the end, so at equals the size, which is the index the
  // push_back then fills.
  const auto at = static_cast<std::size_t>(std::find(programs.begin(), programs.end(), program) -
                                           programs.begin());
  if (at == programs.size()) programs.push_back(program);
  ProgramUse(at, program, span, minutes);
}

void PageUses::ProgramUse(std::size_t program, const std::string&, const UseSpan& span,
                          std::int64_t minutes) {
  List.Total += minutes;
  // The first use over the limit empties the list, and from then on uses are only counted and
  // summed. Swapping with a new vector lets go of the memory, which clear need not do.
  if (++Uses <= kMostListedUses)
    List.Uses.push_back({program, span, minutes});
  else if (!List.Uses.empty())
    std::vector<UseRow>().swap(List.Uses);
}

// The total handed in replaces the running sum.
void PageUses::End(std::int64_t total, std::int64_t) { List.Total = total; }

void WriteHtml(const Overview& overview, const SplitReport& split, const PageUses& listed,
               std::ostream& out) {
  const UseList& uses = listed.Listed();
  const std::string title = "Usage " + PeriodText(overview.Period);
  // The policy blocks scripts and outside resources and lets only inline styles through, so the
  // page has to carry its style sheet itself.
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      << "<title>" << EscapeMarkup(title) << "</title>\n<style>\n"
      << kStyle << "</style>\n</head>\n<body>\n"
      << "<h1>" << EscapeMarkup(title) << "</h1>\n"
      << "<p class=\"rule\"><strong>Overview and uses.</strong> "
      << EscapeMarkup(RuleText(overview.Rule)) << "</p>\n<p class=\"rule\"><strong>Chart.</strong> "
      << EscapeMarkup(RuleText(split.Rule, true)) << "</p>\n";

  out << "<h2>Overview</h2>\n<table class=\"overview\">\n<thead><tr><th>Program</th>"
      << "<th class=\"n\">Total</th><th class=\"n\">Uses</th><th>First use</th>"
      << "<th>Last use</th></tr></thead>\n<tbody>\n";
  for (const OverviewRow& row : overview.Rows) OverviewRowHtml(row, row.Program, out);
  out << "</tbody>\n<tfoot>\n";
  OverviewRowHtml(overview.Total, "Total", out);
  out << "</tfoot>\n</table>\n";

  // The chart goes in unescaped because it is markup itself.
  out << "<h2>Per " << UnitName(split.Unit) << "</h2>\n<figure class=\"chart\">\n"
      << SvgChart(split) << "</figure>\n";

  out << "<h2>Uses</h2>\n";
  const std::size_t count = listed.Count();
  const std::string total = Thousands(count) + (count == 1 ? " use" : " uses");
  // This must be the same limit as in ProgramUse: beyond it PageUses holds no rows, and a table
  // would stand empty above its total.
  if (count > kMostListedUses) {
    out << "<p class=\"left-out\">The list of " << total << " (" << HoursMinutes(uses.Total)
        << ") is left out: a page lists at most " << Thousands(kMostListedUses)
        << ". kronalyx-report --uses gives them all.</p>\n";
  } else {
    out << "<table class=\"uses\">\n<thead><tr><th>Program</th><th>Start</th><th>Stop</th>"
        << "<th class=\"n\">Time</th></tr></thead>\n<tbody>\n";
    // Each use holds a position in Programs rather than a name, so the name is looked up here.
    for (const UseRow& use : uses.Uses)
      out << "<tr><td>" << EscapeMarkup(uses.Programs[use.Program]) << "</td><td>"
          << DisplayMoment(use.Span.Start) << "</td><td>" << DisplayMoment(use.Span.Stop)
          << "</td><td class=\"n\">" << HoursMinutes(use.Minutes) << "</td></tr>\n";
    // The label spans Program, Start and Stop, so that the sum stands under Time.
    out << "</tbody>\n<tfoot><tr><td colspan=\"3\">Total: " << total << "</td><td class=\"n\">"
        << HoursMinutes(uses.Total) << "</td></tr></tfoot>\n</table>\n";
  }
  out << "</body>\n</html>\n";
}

}  // namespace kx::usage_report
