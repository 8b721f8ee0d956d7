/*
 * Draws two kinds of chart as lines of text. For a split report, each row becomes a bar measured
 * against the largest row, in coloured pieces per program or in one plain piece. For a list of
 * uses, UseStrip is a sink: Begin sets up the days, each use adds its minutes to half-hour cells
 * and to its program's total, and Write draws the result at the end. Colour is used only together
 * with UTF-8, since its pieces are block characters.
 */
#include "usage_report/terminal_chart.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dates/calendar_units.h"
#include "usage_report/chart_palette.h"
#include "usage_report/report_wording.h"

namespace kx::usage_report {

namespace {

constexpr std::size_t kLabelWidth = 10, kTotalWidth = 8, kGap = 2;
// 58 cells, so that label, total, gaps and the longest bar fill 80 columns.
constexpr std::size_t kBarCells = 80 - kLabelWidth - kGap - kTotalWidth - kGap;
constexpr std::int64_t kStripCell = 30;  // minutes a cell of the strip stands for
constexpr std::int64_t kStripCells = kMinutesPerDay / kStripCell;
constexpr std::int64_t kMaxStripDays = 3660;  // ten years of lines

// Left eighth blocks: a bar's end, 1 to 8 eighths of a cell.
const char* const kLeftEighths[] = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉", "█"};
// Lower eighth blocks: how much of a half hour was used.
const char* const kLowerEighths[] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
const std::string kReset = "\x1b[0m";

// The sequence 38;5;n picks the text colour from the terminal's 256 colours, and 48;5;n the
// background. Either lasts until kReset.
std::string Foreground(std::size_t colour) {
  return "\x1b[38;5;" + std::to_string(ChartColours()[colour].Ansi256) + "m";
}
std::string Background(std::size_t colour) {
  return "\x1b[48;5;" + std::to_string(ChartColours()[colour].Ansi256) + "m";
}

// Counts bytes, which equal columns for the ASCII dates and times padded here. A longer text is
// kept whole, not cut.
std::string Left(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}
std::string Right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The eighths of the bar's cells that amount covers; anything above nothing shows.
std::int64_t Eighths(std::int64_t amount, std::int64_t largest, std::int64_t cells) {
  if (amount <= 0 || largest <= 0) return 0;
  // Rounds to the nearest eighth in whole numbers by adding half the divisor: 100 of 300 over 58
  // cells is 154.67 eighths, and 93100 / 600 gives 155.
  const std::int64_t eighths = (amount * cells * 8 * 2 + largest) / (2 * largest);
  return std::max<std::int64_t>(eighths, 1);
}

// One bar of pieces (colour, eighths from the left). In a cell where one piece ends and the
// next begins, the end is drawn in the first colour on the next one's background.
std::string ColouredBar(const std::vector<std::pair<std::size_t, std::int64_t>>& pieces) {
  // Lengths become running ends, empty pieces left out: pieces of 5 and 6 eighths end at 5 and 11.
  std::vector<std::pair<std::size_t, std::int64_t>> ends;  // colour, eighth it stops at
  std::int64_t at = 0;
  for (const auto& [colour, eighths] : pieces)
    if (eighths > 0) ends.emplace_back(colour, at += eighths);
  // The first end beyond the eighth owns it; past the bar's end there is no colour.
  auto colourAt = [&](std::int64_t eighth) -> std::optional<std::size_t> {
    for (const auto& [colour, end] : ends)
      if (eighth < end) return colour;
    return std::nullopt;
  };
  std::string bar;
  for (std::int64_t cell = 0; cell * 8 < at; ++cell) {
    // The loop runs only while the cell starts inside the bar, so there is a colour to take.
    const std::size_t colour = *colourAt(cell * 8);
    std::int64_t filled = 1;
    while (filled < 8 && colourAt(cell * 8 + filled) == colour) ++filled;
    // With ends at 5 and 11, cell 0 has five eighths of the first colour on the second as
    // background. Cell 1 has three eighths of the second and nothing after them, so it gets no
    // background and the bar ends there.
    const std::optional<std::size_t> next = colourAt(cell * 8 + filled);
    bar += Foreground(colour) + (filled < 8 && next ? Background(*next) : "") +
           kLeftEighths[filled] + kReset;
  }
  return bar;
}

std::string PlainBar(std::int64_t eighths, bool utf8) {
  std::string bar;
  if (!utf8) {
    // Rounds to whole cells, but keeps a mark for any use: 12 eighths give two, and 3 give one
    // instead of none.
    const std::int64_t cells = std::max<std::int64_t>((eighths + 4) / 8, eighths > 0 ? 1 : 0);
    return std::string(static_cast<std::size_t>(cells), '#');
  }
  // Full blocks first, then the rest of 0 to 7, where 0 adds an empty string: 20 eighths are two
  // full blocks and a half one.
  for (; eighths >= 8; eighths -= 8) bar += kLeftEighths[8];
  return bar + kLeftEighths[eighths];
}

// A line that names each program in its colour, largest first.
void ColourKey(const std::vector<std::string>& programs, const std::vector<std::size_t>& order,
               std::ostream& out) {
  std::string line;
  std::size_t width = 0;
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    // The choice makes a temporary string, which the reference keeps alive to the end of the pass.
    const std::string& name = SharesGrey(rank, order.size()) ? "others" : programs[order[rank]];
    // The first program in the grey has already written "others" for all that follow.
    if (rank > 0 && SharesGrey(rank - 1, order.size())) break;
    // The 4 are the block, the space after it and the two behind the name. Columns are counted
    // apart from the line, because the colour sequences lengthen the string but take no room on
    // the screen.
    if (width + name.size() + 4 > 80) {
      out << line << '\n';
      line.clear();
      width = 0;
    }
    line += Foreground(ColourSlot(rank)) + kLeftEighths[8] + kReset + " " + name + "  ";
    width += name.size() + 4;
  }
  // On an empty line the search returns npos, and adding 1 wraps it to 0, so nothing is out of
  // range.
  line.erase(line.find_last_not_of(' ') + 1);
  out << line << "\n\n";
}

}  // namespace

ChartLook ChartLookFromEnvironment(bool outIsTerminal) {
  // An unset variable and an empty one read the same.
  auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  // The character set of the locale the user set, as setlocale would pick it; one that is
  // named but not installed still says what the terminal expects.
  std::string charset;
  // An empty name makes newlocale read the environment without changing the locale of the process.
  // The name of the character set is copied into the string before the locale that owns it is
  // freed.
  if (locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr)) {
    charset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
  } else {
    // In order of precedence; the first that is not empty decides.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
      if (charset = variable(name); !charset.empty()) break;
    // Keeps what lies between the point and the @: "de_DE.UTF-8@euro" gives "UTF-8". A name
    // without a point leaves nothing and so does not count as UTF-8.
    charset.erase(0,
                  charset.find('.') == std::string::npos ? charset.size() : charset.find('.') + 1);
    charset.erase(std::min(charset.find('@'), charset.size()));
  }
  std::string name;
  // Makes "UTF-8", "utf_8" and "utf8" equal. The cast is needed because tolower is undefined for
  // negative characters.
  for (const char c : charset)
    if (c != '-' && c != '_')
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string term = variable("TERM");
  // NO_COLOR turns colour off with any value that is not empty, and so does a missing TERM.
  return {name == "utf8",
          outIsTerminal && variable("NO_COLOR").empty() && !term.empty() && term != "dumb"};
}

void WriteTextChart(const SplitReport& report, const ChartLook& look, std::ostream& out) {
  std::int64_t largest = 0;
  for (const SplitRow& row : report.Rows) largest = std::max(largest, row.Total);
  out << "\nEach bar to scale: the longest is " << HoursMinutes(largest) << ".\n";
  const std::vector<std::size_t> order = ProgramsByTotal(report.Programs, report.ProgramTotals);
  const bool colour = look.Colour && look.Utf8;
  if (colour)
    ColourKey(report.Programs, order, out);
  else
    out << '\n';
  const auto cells = static_cast<std::int64_t>(kBarCells);
  for (const SplitRow& row : report.Rows) {
    std::string bar;
    if (colour) {
      // Each piece's eighths from where the pieces below it end, so that they add up to the
      // bar's own length.
      std::vector<std::pair<std::size_t, std::int64_t>> pieces;
      // For three programs of 100 minutes in the largest row of 300, the ends are 155, 309 and
      // 464, so the pieces are 155, 154 and 155. Rounded one by one they would make 465, one
      // eighth too long.
      std::int64_t below = 0, drawn = 0;
      for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const std::int64_t minutes = row.Minutes[order[rank]];
        if (minutes <= 0) continue;
        below += minutes;
        const std::int64_t end = std::max(Eighths(below, largest, cells), drawn);
        pieces.emplace_back(ColourSlot(rank), end - drawn);
        drawn = end;
      }
      bar = ColouredBar(pieces);
    } else {
      bar = PlainBar(Eighths(row.Total, largest, cells), look.Utf8);
    }
    out << Left(RowLabel(report.Unit, row.FirstDay), kLabelWidth) << std::string(kGap, ' ')
        << Right(HoursMinutes(row.Total), kTotalWidth) << (bar.empty() ? "" : "  ") << bar << '\n';
  }
}

void WriteTextChart(const UseList& list, const ChartLook& look, std::ostream& out) {
  UseStrip strip(list.Programs);
  WriteUseList(list, strip);
  strip.Write(look, out);
}

// Programs is declared before Totals and so is filled first; the size has to come from the member,
// as the parameter has been moved from.
UseStrip::UseStrip(std::vector<std::string> programs)
    : Programs(std::move(programs)), Totals(Programs.size()) {}

void UseStrip::Begin(const RequestedPeriod& period, CountingRule) {
  // The period's days; when it is open or longer than a year, the days from the first use
  // to the last.
  Fixed = !period.OpenStart && !period.OpenEnd && period.Last - period.First < 366;
  if (!Fixed) return;
  First = period.First;
  Last = period.Last;
  Cells.assign(static_cast<std::size_t>(Days() * kStripCells), {});
}

void UseStrip::Use(const std::string& program, const UseSpan& span, std::int64_t minutes) {
  // Looks the program up by name and appends a new one with a zero total, so that both lists keep
  // the same indexes, then goes on as ProgramUse does.
  const auto at = static_cast<std::size_t>(std::find(Programs.begin(), Programs.end(), program) -
                                           Programs.begin());
  if (at == Programs.size()) {
    Programs.push_back(program);
    Totals.push_back(0);
  }
  ProgramUse(at, program, span, minutes);
}

void UseStrip::ProgramUse(std::size_t program, const std::string&, const UseSpan& span,
                          std::int64_t minutes) {
  Totals[program] += minutes;
  if (!Fixed) {
    // The uses come in start order: the first starts the strip.
    if (!Any) First = Last = DayOf(span.Start);
    // Stop is the minute after the use, so one that ends at midnight does not add the next day.
    Last = std::max(Last, DayOf(span.Stop - 1));
    // The swap gives the memory back, which clear() would not. The span of days never shrinks, so
    // the cells stay empty from then on.
    if (Days() > kMaxStripDays)
      std::vector<Cell>().swap(Cells);  // to be left out
    else if (const auto cells = static_cast<std::size_t>(Days() * kStripCells);
             Cells.size() < cells)
      Cells.resize(cells);
  }
  // Set before the return below, so that a strip too long to draw is not reported as a period
  // without use.
  Any = true;
  if (Cells.empty()) return;
  const std::int64_t origin = std::int64_t{First} * kMinutesPerDay;
  const auto end = static_cast<std::int64_t>(Cells.size()) * kStripCell;
  // Minutes from the strip's first midnight, cut to its cells: a use that crosses the end of a
  // fixed period fills only the part inside.
  const std::int64_t start = std::max(span.Start - origin, std::int64_t{0});
  const std::int64_t stop = std::min(span.Stop - origin, end);
  // A use from minute 50 to 100 gives 10 minutes to cell 1, 30 to cell 2 and 10 to cell 3.
  for (std::int64_t c = start / kStripCell; c * kStripCell < stop; ++c) {
    const std::int64_t used =
        std::min(stop, (c + 1) * kStripCell) - std::max(start, c * kStripCell);
    Cell& cell = Cells[static_cast<std::size_t>(c)];
    // Uses that overlap can add up to more than the half hour, so the sum stops at 30.
    cell.Used = static_cast<std::uint8_t>(std::min<std::int64_t>(cell.Used + used, kStripCell));
    // The longest single share decides the cell's colour; on a tie the earlier use keeps it.
    if (used > cell.Most) {
      cell.Most = static_cast<std::uint8_t>(used);
      cell.Program = static_cast<std::uint32_t>(program);
    }
  }
}

// Nothing to do: the totals have been added up use by use.
void UseStrip::End(std::int64_t, std::int64_t) {}

void UseStrip::Write(const ChartLook& look, std::ostream& out) const {
  if (!Any) {
    out << "\nNo use in the period.\n";
    return;
  }
  const std::int64_t days = Days();
  // The same limit as in ProgramUse, where the cells were dropped, so this has to return before
  // any cell is read.
  if (days > kMaxStripDays) {
    out << "\nThe strip of uses is left out: they span " << days << " days, more than "
        << kMaxStripDays << ".\n";
    return;
  }
  const bool colour = look.Colour && look.Utf8;
  const std::vector<std::size_t> order = ProgramsByTotal(Programs, Totals);
  std::vector<std::size_t> rank(order.size());
  for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = r;

  out << "\nUses by the half hour (a full cell: all of it used)\n";
  if (colour)
    ColourKey(Programs, order, out);
  else
    out << '\n';
  std::string hours(static_cast<std::size_t>(kStripCells), ' ');
  for (int hour = 0; hour < 24; hour += 3) {
    const std::string number = std::to_string(hour);
    // Two cells an hour: "3" goes to position 6 and "21" to 42. As many characters are replaced as
    // are written, so the columns do not shift.
    hours.replace(static_cast<std::size_t>(hour * 60 / kStripCell), number.size(), number);
  }
  hours.erase(hours.find_last_not_of(' ') + 1);
  out << std::string(kLabelWidth + kGap, ' ') << hours << '\n';
  for (std::int64_t day = 0; day < days; ++day) {
    std::string line = Left(DisplayDate(DateOf(static_cast<DayNumber>(First + day))), kLabelWidth) +
                       std::string(kGap, ' ');
    // The length of the line up to its last drawn cell; the blanks after it are cut off below.
    std::size_t lastMark = line.size();
    for (std::int64_t c = 0; c < kStripCells; ++c) {
      const Cell& cell = Cells[static_cast<std::size_t>(day * kStripCells + c)];
      const std::int64_t minutes = cell.Used;
      if (minutes <= 0) {
        line += ' ';
        continue;
      }
      // Rounds down, so only a full 30 minutes gives the full block: 29 give seven eighths. The
      // least use still shows as one eighth.
      const std::int64_t eighths = std::max<std::int64_t>(minutes * 8 / kStripCell, 1);
      if (!look.Utf8)
        line += minutes * 2 >= kStripCell ? '#' : '.';
      else if (colour)
        line += Foreground(ColourSlot(rank[cell.Program])) + kLowerEighths[eighths] + kReset;
      else
        line += kLowerEighths[eighths];
      lastMark = line.size();
    }
    line.resize(lastMark);
    // On a day without use, this also removes the gap after the date.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
}

}  // namespace kx::usage_report
