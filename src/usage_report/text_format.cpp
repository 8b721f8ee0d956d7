#include "usage_report/text_format.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "usage_report/report_wording.h"

namespace kx::usage_report {

namespace {

constexpr std::size_t kScreenWidth = 80;
constexpr std::size_t kNameWidth = 12;    // a DOS name: 8 + dot + 3
constexpr std::size_t kMomentWidth = 16;  // 12-31-1996 23:50
constexpr std::size_t kGap = 2;

std::string Left(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string Right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void Line(std::ostream& out, std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  out << line << '\n';
}

std::string MomentOrDash(const std::optional<std::int64_t>& moment) {
  return moment ? DisplayMoment(*moment) : "-";
}

void Heading(std::ostream& out, const std::string& title, const std::string& rule) {
  out << title << '\n' << rule << "\n\n";
}

std::string OverviewLine(const OverviewRow& row, const std::string& name) {
  const std::string gap(kGap, ' ');
  return Left(name, kNameWidth) + gap + Right(HoursMinutes(row.Minutes), 8) + gap +
         Right(std::to_string(row.Uses), 6) + gap +
         Left(MomentOrDash(row.FirstStart), kMomentWidth) + gap + MomentOrDash(row.LastStop);
}

}  // namespace

void WriteText(const Overview& overview, std::ostream& out) {
  Heading(out, "Usage " + PeriodText(overview.Period), RuleText(overview.Rule));
  const std::string gap(kGap, ' ');
  Line(out, Left("Program", kNameWidth) + gap + Right("Total", 8) + gap + Right("Uses", 6) + gap +
                Left("First use", kMomentWidth) + gap + "Last use");
  for (const OverviewRow& row : overview.Rows) Line(out, OverviewLine(row, row.Program));
  Line(out, OverviewLine(overview.Total, "Total"));
}

void WriteText(const SplitReport& report, std::ostream& out) {
  Heading(out, "Usage per " + UnitName(report.Unit) + " " + PeriodText(report.Period),
          RuleText(report.Rule, true));
  const std::string labelHead = report.Unit == SplitUnit::Day    ? "Day"
                                : report.Unit == SplitUnit::Week ? "Week of"
                                                                 : "Month";
  // The columns: each program, then the total; each as wide as its name or a long time.
  struct Column {
    std::string Head;
    std::size_t Width;
  };
  std::vector<Column> columns;
  for (const std::string& program : report.Programs)
    columns.push_back({program, std::max<std::size_t>(program.size(), 8)});
  columns.push_back({"Total", 8});
  // Each label once, however many blocks show it.
  std::vector<std::string> labels;
  labels.reserve(report.Rows.size());
  for (const SplitRow& r : report.Rows) labels.push_back(RowLabel(report.Unit, r.FirstDay));
  std::size_t labelMost = 10;
  for (const std::string& label : labels) labelMost = std::max(labelMost, label.size());
  // The table is written into one buffer, a cell at a time, and goes out in large pieces:
  // there is a cell for every row and program. A line is written in place, into room for its
  // longest cells.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::vector<char> buffer;
  char* at = nullptr;
  char time[kHoursMinutesRoom];
  const auto flush = [&] {
    out.write(buffer.data(), at - buffer.data());
    at = buffer.data();
  };
  for (std::size_t begin = 0; begin < columns.size();) {
    std::size_t end = begin, width = 10, lineMost = labelMost + 1;
    while (end < columns.size() &&
           (end == begin || width + kGap + columns[end].Width <= kScreenWidth)) {
      lineMost +=
          kGap + std::max({columns[end].Width, columns[end].Head.size(), kHoursMinutesRoom});
      width += kGap + columns[end++].Width;
    }
    if (buffer.size() < kPiece + lineMost + 1) {
      const std::ptrdiff_t used = at ? at - buffer.data() : 0;
      buffer.resize(kPiece + lineMost + 1);
      at = buffer.data() + used;
    }
    if (begin > 0) *at++ = '\n';
    // As Line(Left(label, 10) + each cell, kGap and Right(value, width)): no spaces at its end.
    auto row = [&](std::string_view label, auto value) {
      char* const lineStart = at;
      at = std::copy(label.begin(), label.end(), at);
      if (label.size() < 10) at = std::fill_n(at, 10 - label.size(), ' ');
      for (std::size_t c = begin; c < end; ++c) {
        const std::string_view cell = value(c);
        const std::size_t cellWidth = columns[c].Width;
        at = std::fill_n(at, kGap + (cell.size() < cellWidth ? cellWidth - cell.size() : 0), ' ');
        at = std::copy(cell.begin(), cell.end(), at);
      }
      while (at > lineStart && at[-1] == ' ') --at;
      *at++ = '\n';
      if (at - buffer.data() >= static_cast<std::ptrdiff_t>(kPiece)) flush();
    };
    // The program's figure in its column, the total in the last.
    auto times = [&time](const std::vector<std::int64_t>* perProgram, std::int64_t total) {
      return [&time, perProgram, total](std::size_t c) {
        return HoursMinutesIn(c < perProgram->size() ? (*perProgram)[c] : total, time);
      };
    };
    row(labelHead, [&](std::size_t c) { return std::string_view(columns[c].Head); });
    for (std::size_t r = 0; r < report.Rows.size(); ++r)
      row(labels[r], times(&report.Rows[r].Minutes, report.Rows[r].Total));
    row("Total", times(&report.ProgramTotals, report.Total));
    begin = end;
  }
  if (at) flush();
}

void WriteText(const UseList& list, std::ostream& out) { WriteUseList(list, *TextUseWriter(out)); }

std::unique_ptr<UseSink> TextUseWriter(std::ostream& out) {
  class Writer : public UseSink {
   public:
    explicit Writer(std::ostream& out) : Out(out) {}
    void Begin(const RequestedPeriod& period, CountingRule rule) override {
      Heading(Out, "Uses " + PeriodText(period), RuleText(rule));
      Line(Out, Left("Program", kNameWidth) + Gap + Left("Start", kMomentWidth) + Gap +
                    Left("Stop", kMomentWidth) + Gap + Right("Time", 8));
    }
    // The line of Line(Left(program) + gap + start + gap + stop + gap + Right(time)), built
    // in place: it runs for every use of the list.
    void Use(const std::string& program, const UseSpan& span, std::int64_t minutes) override {
      Row.assign(program);
      if (Row.size() < kNameWidth) Row.append(kNameWidth - Row.size(), ' ');
      Row += Gap;
      Row += Starts.Display(span.Start);
      Row += Gap;
      Row += Stops.Display(span.Stop);
      Row += Gap;
      const std::string_view time = HoursMinutesIn(minutes, TimeText);
      if (time.size() < 8) Row.append(8 - time.size(), ' ');
      Row += time;
      Row += '\n';
      Out.write(Row.data(), static_cast<std::streamsize>(Row.size()));
    }
    void End(std::int64_t total, std::int64_t uses) override {
      Line(Out, Left("Total: " + std::to_string(uses) + (uses == 1 ? " use" : " uses"),
                     kNameWidth + 2 * (kGap + kMomentWidth) + kGap) +
                    Right(HoursMinutes(total), 8));
    }

   private:
    std::ostream& Out;
    char TimeText[kHoursMinutesRoom];
    const std::string Gap = std::string(kGap, ' ');
    MomentTexts Starts, Stops;
    std::string Row;
  };
  return std::make_unique<Writer>(out);
}

}  // namespace kx::usage_report
