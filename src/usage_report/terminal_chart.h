#pragma once
// Charts in the text output, for a person at a terminal: a bar per row of the report per
// day, week or month, scaled to the largest row, and for the list of uses a strip of the
// period, one line a day and a cell per half hour. Drawn with block characters in a UTF-8
// locale and with # otherwise; coloured per program only on a terminal that takes colour.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "usage_report/report_data.h"
#include "usage_report/use_stream.h"

namespace kx::usage_report {

struct ChartLook {
  bool Utf8 = true;
  bool Colour = false;
};

// From the locale and NO_COLOR (and TERM); colour only when the output is a terminal.
ChartLook ChartLookFromEnvironment(bool outIsTerminal);

void WriteTextChart(const SplitReport& report, const ChartLook& look, std::ostream& out);
void WriteTextChart(const UseList& list, const ChartLook& look, std::ostream& out);

// The strip of a list of uses, drawn as they come: it keeps a cell per half hour of the days
// it shows and a total per program, so its memory goes with the days, not with the uses.
class UseStrip : public UseSink {
 public:
  explicit UseStrip(std::vector<std::string> programs);
  void Begin(const RequestedPeriod& period, CountingRule rule) override;
  void Use(const std::string& program, const UseSpan& span, std::int64_t minutes) override;
  void ProgramUse(std::size_t program, const std::string& name, const UseSpan& span,
                  std::int64_t minutes) override;
  void End(std::int64_t total, std::int64_t uses) override;
  void Write(const ChartLook& look, std::ostream& out) const;

 private:
  struct Cell {
    std::uint8_t Used = 0;  // minutes, up to the cell's whole
    std::uint8_t Most = 0;  // the most that one use gave it, and whose use that was
    std::uint32_t Program = 0;
  };
  std::int64_t Days() const { return std::int64_t{Last} - First + 1; }

  std::vector<std::string> Programs;
  std::vector<std::int64_t> Totals;
  bool Fixed = false;  // the period's own days, rather than those from the first use to the last
  bool Any = false;
  DayNumber First = 0, Last = 0;
  std::vector<Cell> Cells;  // left empty once the days are too many to draw
};

}  // namespace kx::usage_report
