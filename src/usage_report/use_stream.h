#pragma once
// The use list written as it is read: the same uses, in the same order and with the same
// totals as BuildUseList gives, with only a few records of each file held at a time. The
// recorder appends in start order, so a merge over the files needs one entry per file; a
// file out of order is sorted alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "usage_report/data_sources.h"
#include "usage_report/file_reports.h"
#include "usage_report/report_data.h"

namespace kx::usage_report {

// Where the uses go, one at a time, in time order.
class UseSink {
 public:
  virtual ~UseSink() = default;
  virtual void Begin(const RequestedPeriod& period, CountingRule rule) = 0;
  virtual void Use(const std::string& program, const UseSpan& span, std::int64_t minutes) = 0;
  virtual void End(std::int64_t total, std::int64_t uses) = 0;
  // The same use with its program's place among the list's programs (in the order the list
  // was given them), for sinks that keep figures per program. Otherwise it is a Use.
  virtual void ProgramUse(std::size_t /*program*/, const std::string& name, const UseSpan& span,
                          std::int64_t minutes) {
    Use(name, span, minutes);
  }
};

// Feeds a list already built to a sink.
void WriteUseList(const UseList& list, UseSink& sink);

// Reads every file once to note what it holds and to total it as BuildUseList does (a file
// that fails adds nothing), then reads them again merged in time order into the sink.
void StreamUseList(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                   CountingRule rule, std::vector<FileReport>& reports, UseSink& sink);

}  // namespace kx::usage_report
