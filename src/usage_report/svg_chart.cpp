/*
 * Draws a split report as SVG text. The constructor of SvgWriter fixes the time axis and the order
 * of the programs by total; Write then sends the head, hours axis, dates, bars and legend to one
 * stream. HoursAxis has to run before Bars, since it sets the scale that turns minutes into px. A
 * row finds its place by its date, not by its position in the list. The y coordinates grow
 * downwards, so heights are subtracted from the foot of the plot.
 */
#include "usage_report/svg_chart.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "dates/calendar_units.h"
#include "usage_report/chart_palette.h"
#include "usage_report/markup_escape.h"
#include "usage_report/report_wording.h"

namespace kx::usage_report {

namespace {

// The picture, in px: 960 wide prints on A4 at about 2.7 px a millimetre.
constexpr double kWidth = 960, kPlotLeft = 72, kPlotRight = 912, kPlotTop = 84, kPlotHeight = 300;
constexpr double kPlotBottom = kPlotTop + kPlotHeight;
constexpr double kLegendTop = kPlotBottom + 48, kLegendRow = 22, kLegendColumn = 210;
constexpr int kLegendColumns = 4;
constexpr double kLabelSpacing = 96;  // a date label and a little air
const char* const kFont = "font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\"";

// Two decimals without trailing zeros: 12.50 gives "12.5". For 300.00 the trimming stops at the
// point, which is then dropped, so the zeros of 300 stay. A tiny negative value would print as
// "-0" and becomes "0".
std::string Px(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// The first day of the unit that holds day.
DayNumber UnitStart(SplitUnit unit, DayNumber day) {
  switch (unit) {
    case SplitUnit::Week:
      return SundayOfWeek(day);
    case SplitUnit::Month:
      return FirstOfMonth(day);
    case SplitUnit::Day:
      break;
  }
  return day;
}

// Expects the first day of a unit: seven days on from a Sunday is a Sunday again, while months
// differ in length and need the calendar.
DayNumber NextUnit(SplitUnit unit, DayNumber first) {
  switch (unit) {
    case SplitUnit::Week:
      return first + 7;
    case SplitUnit::Month:
      return FirstOfNextMonth(first);
    case SplitUnit::Day:
      break;
  }
  return first + 1;
}

// Numbers the months without a break at the year's end: 12-1996 is 23963 and 01-1997 is 23964, so
// a difference of two indexes is a count of months.
std::int64_t MonthIndex(DayNumber day) {
  const CalendarDate date = DateOf(day);
  return std::int64_t{date.Year} * 12 + date.Month - 1;
}

// The time axis: one slot per day, week or month, from the period's first to its last (an
// open end stops at the rows), so that days without use show as gaps.
struct TimeAxis {
  // Has to stay the first member, because AxisOf fills it by position in braces.
  SplitUnit Unit;
  DayNumber First = 0;
  // Zero means that there is no axis to draw: the dates are skipped and a message takes their
  // place.
  std::int64_t Slots = 0;

  // Takes the first day of a unit, with First already set to one; then the weeks divide without
  // remainder.
  std::int64_t SlotOf(DayNumber firstDay) const {
    switch (Unit) {
      case SplitUnit::Week:
        return (firstDay - First) / 7;
      case SplitUnit::Month:
        return MonthIndex(firstDay) - MonthIndex(First);
      case SplitUnit::Day:
        break;
    }
    return firstDay - First;
  }
};

TimeAxis AxisOf(const SplitReport& report) {
  TimeAxis axis{report.Unit};
  const RequestedPeriod& period = report.Period;
  // An open end takes its day from the rows, so without rows there is none, and front() or back()
  // would have nothing to return. A closed period without rows still gets its slots.
  if (report.Rows.empty() && (period.OpenStart || period.OpenEnd)) return axis;
  // Takes the rows to be in date order, the earliest in front.
  const DayNumber first = period.OpenStart ? report.Rows.front().FirstDay : period.First;
  const DayNumber last = period.OpenEnd ? report.Rows.back().FirstDay : period.Last;
  // Rounds down to the unit's start, so that a week cut by the period's start has the same slot as
  // its row, which is labelled by its Sunday.
  axis.First = UnitStart(report.Unit, first);
  // SlotOf measures from First, so First is set before this. The 1 counts the last slot too:
  // Sundays 14 days apart make three slots.
  axis.Slots = axis.SlotOf(UnitStart(report.Unit, last)) + 1;
  return axis;
}

// A step for the hours axis that gives at most six lines: a round number of minutes,
// hours or days.
std::int64_t TickStep(std::int64_t largest) {
  // In minutes, ascending, so the first step that fits is the smallest. For a largest row of 400,
  // 60 reaches only 360 and 120 is taken.
  static const std::int64_t steps[] = {5,     10,    15,    30,     60,     120,    180,
                                       240,   360,   480,   720,    1440,   2880,   7200,
                                       14400, 28800, 72000, 144000, 288000, 720000, 1440000};
  for (const std::int64_t step : steps)
    if (largest <= step * 6) return step;
  // Past the table, the next multiple of 1440000 above a sixth of the largest: 10000000 gives
  // 2880000.
  return (largest / 6 / 1440000 + 1) * 1440000;
}

class SvgWriter {
 public:
  explicit SvgWriter(const SplitReport& report)
      : Report(report),
        Axis(AxisOf(report)),
        Order(ProgramsByTotal(report.Programs, report.ProgramTotals)) {
    // Rank is the inverse of Order: Order gives the program at a rank, Rank the rank of a program.
    // Order {2, 0, 1} makes Rank {1, 2, 0}.
    Rank.resize(Order.size());
    for (std::size_t r = 0; r < Order.size(); ++r) Rank[Order[r]] = r;
  }

  std::string Write() {
    const std::size_t entries = Order.size() + 1;  // and the total
    // Rounds up in whole numbers before the cast: 8 programs and the total are 9 entries, which
    // take 3 rows and make the picture 510 px high.
    const double legendRows = static_cast<double>((entries + kLegendColumns - 1) / kLegendColumns);
    const double height = kLegendTop + legendRows * kLegendRow + 12;
    const std::string title =
        "Usage per " + UnitName(Report.Unit) + " " + PeriodText(Report.Period);
    Out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Px(kWidth) << "\" height=\""
        << Px(height) << "\" viewBox=\"0 0 " << Px(kWidth) << " " << Px(height)
        << "\" role=\"img\" " << kFont << " font-size=\"14\">\n"
        << "<title>" << EscapeMarkup(title) << "</title>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n"
        << "<text x=\"" << Px(kPlotLeft) << "\" y=\"28\" font-size=\"18\" font-weight=\"bold\">"
        << EscapeMarkup(title) << "</text>\n"
        << "<text x=\"" << Px(kPlotLeft) << "\" y=\"50\" fill=\"#333333\">"
        << EscapeMarkup(RuleText(Report.Rule, true)) << "</text>\n";
    // SVG paints in document order, so the bars drawn later cover the grid lines.
    HoursAxis();
    TimeLabels();
    Bars();
    Legend();
    Out << "</svg>\n";
    return Out.str();
  }

 private:
  double SlotWidth() const {
    // At least one slot, so that an axis without slots does not divide by zero.
    return (kPlotRight - kPlotLeft) / static_cast<double>(std::max<std::int64_t>(Axis.Slots, 1));
  }

  void HoursAxis() {
    std::int64_t largest = 0;
    for (const SplitRow& row : Report.Rows) largest = std::max(largest, row.Total);
    const std::int64_t step = TickStep(std::max<std::int64_t>(largest, 1));
    // The top is the largest row rounded up to a full step: 400 minutes with a step of 120 give
    // 480, and so 0.625 px a minute. It is at least one step, which keeps the division below from
    // meeting zero when there are no rows.
    const std::int64_t top = std::max<std::int64_t>((largest + step - 1) / step, 1) * step;
    Scale = kPlotHeight / static_cast<double>(top);
    Out << "<g class=\"hours\" font-size=\"13\" text-anchor=\"end\">\n"
        << "<text x=\"" << Px(kPlotLeft - 8) << "\" y=\"" << Px(kPlotTop - 14)
        << "\">h:mm</text>\n";
    for (std::int64_t tick = 0; tick <= top; tick += step) {
      const std::string y = Px(kPlotBottom - static_cast<double>(tick) * Scale);
      Out << "<line x1=\"" << Px(kPlotLeft) << "\" x2=\"" << Px(kPlotRight) << "\" y1=\"" << y
          << "\" y2=\"" << y << "\" stroke=\"" << (tick == 0 ? "#000000" : "#DDDDDD")
          << "\"/><text x=\"" << Px(kPlotLeft - 8) << "\" y=\"" << y << "\" dy=\"4\">"
          << HoursMinutes(tick) << "</text>\n";
    }
    Out << "</g>\n";
    if (Axis.Slots == 0)
      Out << "<text x=\"" << Px((kPlotLeft + kPlotRight) / 2) << "\" y=\""
          << Px(kPlotTop + kPlotHeight / 2) << "\" text-anchor=\"middle\">No use in the period."
          << "</text>\n";
  }

  void TimeLabels() {
    if (Axis.Slots == 0) return;
    const double slot = SlotWidth();
    // Slots from one label to the next, nearly rounded up: 30 slots are 28 px each, 96 / 28 is
    // 3.43, and each fourth slot gets a label.
    const std::int64_t every =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(kLabelSpacing / slot + 0.999));
    Out << "<g class=\"dates\" font-size=\"13\" text-anchor=\"middle\">\n";
    DayNumber first = Axis.First;
    for (std::int64_t s = 0; s < Axis.Slots; ++s, first = NextUnit(Axis.Unit, first)) {
      if (s % every != 0) continue;
      const double x = kPlotLeft + (static_cast<double>(s) + 0.5) * slot;
      Out << "<line x1=\"" << Px(x) << "\" x2=\"" << Px(x) << "\" y1=\"" << Px(kPlotBottom)
          << "\" y2=\"" << Px(kPlotBottom + 5) << "\" stroke=\"#000000\"/><text x=\"" << Px(x)
          << "\" y=\"" << Px(kPlotBottom + 20) << "\">" << RowLabel(Axis.Unit, first)
          << "</text>\n";
      // A long period by day could walk millions of slots: jump to the next label.
      if (Axis.Unit == SplitUnit::Day && every > 1) {
        // The loop adds the last step itself, so this skips one less: with a label on each fourth
        // slot, 3. The day and the slot move by the same number, which holds only where a slot is
        // one day; the minimum stops at the last slot.
        const std::int64_t skip = std::min(every - 1, Axis.Slots - 1 - s);
        first += static_cast<DayNumber>(skip);
        s += skip;
      }
    }
    Out << "</g>\n";
  }

  void Bars() {
    const double slot = SlotWidth();
    // Four fifths of the slot, but no thinner than 1 px unless the slot itself is: 28 gives 22.4,
    // 1.1 gives 1 and 0.5 gives 0.5.
    const double width = std::max(slot * 0.8, std::min(slot, 1.0));
    Out << "<g class=\"bars\">\n";
    // Minutes per colour slot, allocated once and set back to zero for each bar.
    std::vector<std::int64_t> stack(ColourSlot(Order.size()) + 1);
    for (const SplitRow& row : Report.Rows) {
      if (row.Total <= 0) continue;
      const double x =
          kPlotLeft + static_cast<double>(Axis.SlotOf(row.FirstDay)) * slot + (slot - width) / 2;
      Out << "<g><title>" << RowLabel(Report.Unit, row.FirstDay) << ": " << HoursMinutes(row.Total)
          << "</title>\n";
      // The largest program at the foot of each bar; those in the grey as one piece.
      std::fill(stack.begin(), stack.end(), 0);
      // Minutes go by the report's order of programs, so Rank leads to the colour; programs that
      // share a colour slot add up there.
      for (std::size_t p = 0; p < row.Minutes.size(); ++p)
        if (row.Minutes[p] > 0) stack[ColourSlot(Rank[p])] += row.Minutes[p];
      std::int64_t below = 0;
      for (std::size_t c = 0; c < stack.size(); ++c) {
        if (stack[c] <= 0) continue;
        // Both edges are rounded as they will be printed before the height is taken. A piece's top
        // and the next one's bottom come from the same sum, so they print alike and leave no
        // hairline gap or overlap.
        const double bottom = std::stod(Px(kPlotBottom - static_cast<double>(below) * Scale));
        below += stack[c];
        const double top = std::stod(Px(kPlotBottom - static_cast<double>(below) * Scale));
        Out << "<rect x=\"" << Px(x) << "\" y=\"" << Px(top) << "\" width=\"" << Px(width)
            << "\" height=\"" << Px(bottom - top) << "\" fill=\"" << ChartColours()[c].Hex
            << "\"><title>" << EscapeMarkup(PieceName(c)) << " " << HoursMinutes(stack[c])
            << "</title></rect>\n";
      }
      Out << "</g>\n";
    }
    Out << "</g>\n";
  }

  // Outside the shared grey, the colour slot serves as the rank. The size test comes first to keep
  // the index into Order in range.
  std::string PieceName(std::size_t colour) const {
    if (colour < Order.size() && !SharesGrey(colour, Order.size()))
      return Report.Programs[Order[colour]];
    return "other programs";
  }

  void Legend() {
    Out << "<g class=\"legend\">\n";
    // Fills the rows from left to right: entry 5 stands in column 1 of row 1, at x 282 and y 454.
    // A null colour marks the total, in bold and without a square.
    auto entry = [&](std::size_t at, const std::string& name, std::int64_t minutes,
                     const char* colour) {
      const double x = kPlotLeft + static_cast<double>(at % kLegendColumns) * kLegendColumn;
      const double y = kLegendTop + static_cast<double>(at / kLegendColumns) * kLegendRow;
      if (colour)
        Out << "<rect x=\"" << Px(x) << "\" y=\"" << Px(y - 11) << "\" width=\"12\" height=\"12\""
            << " fill=\"" << colour << "\"/>";
      Out << "<text x=\"" << Px(x + 18) << "\" y=\"" << Px(y) << "\""
          << (colour ? "" : " font-weight=\"bold\"") << ">" << EscapeMarkup(name)
          << "</text><text x=\"" << Px(x + kLegendColumn - 16) << "\" y=\"" << Px(y)
          << "\" text-anchor=\"end\"" << (colour ? "" : " font-weight=\"bold\"") << ">"
          << HoursMinutes(minutes) << "</text>\n";
    };
    // Names each program with its own total, also those that the bars merge in the grey.
    for (std::size_t r = 0; r < Order.size(); ++r)
      entry(r, Report.Programs[Order[r]], Report.ProgramTotals[Order[r]],
            ChartColours()[ColourSlot(r)].Hex);
    entry(Order.size(), "Total", Report.Total, nullptr);
    Out << "</g>\n";
  }

  // A reference, not a copy: the report has to outlive the writer.
  const SplitReport& Report;
  TimeAxis Axis;
  std::vector<std::size_t> Order, Rank;
  // Px a minute, set by HoursAxis.
  double Scale = 1;
  std::ostringstream Out;
};

}  // namespace

// A new writer for each chart, because Write adds to its stream and a second call would repeat the
// picture.
std::string SvgChart(const SplitReport& report) { return SvgWriter(report).Write(); }

// The XML declaration may stand only at the very start of a document, so it is added here and not
// in SvgChart, whose text goes inside a page.
void WriteSvg(const SplitReport& report, std::ostream& out) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << SvgChart(report);
}

}  // namespace kx::usage_report
