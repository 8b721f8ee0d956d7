#include "usage_report/text_format.h"

#include <algorithm>
#include <cstring>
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
  constexpr std::string_view kSpaces = "                ";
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
    lineMost += kSpaces.size();  // the spaces of a cell may go past it
    if (buffer.size() < kPiece + lineMost + 1) {
      const std::ptrdiff_t used = at ? at - buffer.data() : 0;
      buffer.resize(kPiece + lineMost + 1);
      at = buffer.data() + used;
    }
    if (begin > 0) *at++ = '\n';
    // As Line(Left(label, 10) + each cell, kGap and Right(value, width)): no spaces at its end.
    const auto endLine = [&](char* lineStart) {
      while (at > lineStart && at[-1] == ' ') --at;
      *at++ = '\n';
      if (at - buffer.data() >= static_cast<std::ptrdiff_t>(kPiece)) flush();
    };
    const auto label = [&](std::string_view text) {
      at = std::copy(text.begin(), text.end(), at);
      if (text.size() < 10) at = std::fill_n(at, 10 - text.size(), ' ');
    };
    // A row of times: each written in place at the end of its cell, after spaces enough.
    const auto times = [&](std::string_view text, const std::vector<std::int64_t>& perProgram,
                           std::int64_t total) {
      char* const lineStart = at;
      label(text);
      for (std::size_t c = begin; c < end; ++c) {
        const std::int64_t minutes = c < perProgram.size() ? perProgram[c] : total;
        const std::size_t length = HoursMinutesLength(minutes);
        const std::size_t cell = kGap + std::max(columns[c].Width, length);
        if (cell - length <= kSpaces.size())
          std::memcpy(at, kSpaces.data(), kSpaces.size());  // the rest is written over
        else
          std::fill_n(at, cell - length, ' ');
        at += cell;
        HoursMinutesEndingAt(at, minutes);
      }
      endLine(lineStart);
    };
    char* const headStart = at;
    label(labelHead);
    for (std::size_t c = begin; c < end; ++c) {
      const std::string& head = columns[c].Head;
      at = std::fill_n(at, kGap + columns[c].Width - head.size(), ' ');
      at = std::copy(head.begin(), head.end(), at);
    }
    endLine(headStart);
    // Each row's figures are a block of memory of their own, which the cache does not see
    // coming: they are asked for a few rows ahead.
    constexpr std::size_t kAhead = 4;
    for (std::size_t r = 0; r < report.Rows.size(); ++r) {
      if (r + kAhead < report.Rows.size())
        __builtin_prefetch(report.Rows[r + kAhead].Minutes.data() + begin);
      times(labels[r], report.Rows[r].Minutes, report.Rows[r].Total);
    }
    times("Total", report.ProgramTotals, report.Total);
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
