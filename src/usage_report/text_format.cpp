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
  auto valueOf = [](const std::vector<std::int64_t>& perProgram, std::int64_t total,
                    std::size_t c) { return c < perProgram.size() ? perProgram[c] : total; };
  for (std::size_t begin = 0; begin < columns.size();) {
    std::size_t end = begin, width = 10;
    while (end < columns.size() &&
           (end == begin || width + kGap + columns[end].Width <= kScreenWidth))
      width += kGap + columns[end++].Width;
    if (begin > 0) out << '\n';
    auto row = [&](const std::string& label, auto value) {
      std::string line = Left(label, 10);
      for (std::size_t c = begin; c < end; ++c)
        line.append(kGap, ' ').append(Right(value(c), columns[c].Width));
      Line(out, line);
    };
    row(labelHead, [&](std::size_t c) { return columns[c].Head; });
    for (const SplitRow& r : report.Rows)
      row(RowLabel(report.Unit, r.FirstDay),
          [&](std::size_t c) { return HoursMinutes(valueOf(r.Minutes, r.Total, c)); });
    row("Total", [&](std::size_t c) {
      return HoursMinutes(valueOf(report.ProgramTotals, report.Total, c));
    });
    begin = end;
  }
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
      const std::string_view time = Time(minutes);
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
    // HoursMinutes(minutes), without a string of its own.
    std::string_view Time(std::int64_t minutes) {
      char* end = TimeText + sizeof TimeText;
      char* at = end;
      const std::uint64_t size = minutes < 0 ? 0 - static_cast<std::uint64_t>(minutes)
                                             : static_cast<std::uint64_t>(minutes);
      *--at = static_cast<char>('0' + size % 10);
      *--at = static_cast<char>('0' + size % 60 / 10);
      *--at = ':';
      std::uint64_t hours = size / 60;
      do *--at = static_cast<char>('0' + hours % 10);
      while ((hours /= 10) != 0);
      if (minutes < 0) *--at = '-';
      return {at, static_cast<std::size_t>(end - at)};
    }

    std::ostream& Out;
    char TimeText[32];
    const std::string Gap = std::string(kGap, ' ');
    MomentTexts Starts, Stops;
    std::string Row;
  };
  return std::make_unique<Writer>(out);
}

}  // namespace kx::usage_report
