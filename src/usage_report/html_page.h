#pragma once
// One page that a browser opens and prints as it is: the overview, the chart of the rows per
// day, week or month, and the list of uses, with the period and the counting in its heading.
// It holds no script and no font and fetches nothing: its style and its SVG are in the page.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "usage_report/report_data.h"
#include "usage_report/use_stream.h"

namespace kx::usage_report {

// Above this many uses the page leaves the list out, and says so, to stay small.
inline constexpr std::size_t kMostListedUses = 2000;

// The uses a page lists, taken as they come: every one up to kMostListedUses, and past that
// only their count and total, so that a page of millions of uses holds no more than that.
class PageUses : public UseSink {
 public:
  explicit PageUses(std::vector<std::string> programs);
  void Begin(const RequestedPeriod& period, CountingRule rule) override;
  void Use(const std::string& program, const UseSpan& span, std::int64_t minutes) override;
  void ProgramUse(std::size_t program, const std::string& name, const UseSpan& span,
                  std::int64_t minutes) override;
  void End(std::int64_t total, std::int64_t uses) override;

  const UseList& Listed() const { return List; }  // no uses when there are too many
  std::size_t Count() const { return Uses; }

 private:
  UseList List;
  std::size_t Uses = 0;
};

void WriteHtml(const Overview& overview, const SplitReport& split, const PageUses& uses,
               std::ostream& out);

}  // namespace kx::usage_report
