#pragma once
// The use list written as it is read: the same uses, in the same order and with the same
// totals as BuildUseList gives, with only a few records of each file held at a time. The
// recorder appends in start order, so a merge over the files needs one entry per file; a
// file out of order is sorted alone.

#include <cstddef>
#include <cstdint>
#include <ostream>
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

// A text of each program of a list made once, as a writer first needs it (its name quoted,
// say), found by the program's place in the list.
class ProgramTexts {
 public:
  template <class Make>
  const std::string& Of(std::size_t program, const std::string& name, Make make) {
    if (program >= Texts.size()) Texts.resize(program + 1);
    Known& known = Texts[program];
    if (!known.Made) known = {true, make(name)};
    return known.Text;
  }

 private:
  struct Known {
    bool Made = false;
    std::string Text;
  };
  std::vector<Known> Texts;
};

// A writer's rows gathered and written in large pieces: a list of millions of uses is
// written in a few thousand writes.
class RowBuffer {
 public:
  explicit RowBuffer(std::ostream& out) : Out(out) { Text.reserve(kSize + kSize / 4); }
  RowBuffer(const RowBuffer&) = delete;
  RowBuffer& operator=(const RowBuffer&) = delete;

  void RowDone() {
    if (Text.size() >= kSize) Flush();
  }
  void Flush() {
    Out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
    Text.clear();
  }

  std::string Text;  // the rows not yet written

 private:
  static constexpr std::size_t kSize = 1 << 16;
  std::ostream& Out;
};

// The digits of number at the end of text, as std::to_string writes them.
void AppendNumber(std::string& text, std::int64_t number);

// Feeds a list already built to a sink.
void WriteUseList(const UseList& list, UseSink& sink);

// Reads every file once to note what it holds and to total it as BuildUseList does (a file
// that fails adds nothing), then reads them again merged in time order into the sink.
void StreamUseList(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                   CountingRule rule, std::vector<FileReport>& reports, UseSink& sink);

}  // namespace kx::usage_report
