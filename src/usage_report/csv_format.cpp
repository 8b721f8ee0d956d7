/*
 * Turns the three report shapes into CSV text on a stream. The overview and the split report go
 * field by field through Record, which quotes where needed and ends the line. The use list goes
 * through a row-at-a-time sink instead: Begin writes the header and fixes the text that ends each
 * row, each use is appended to a shared buffer, and End flushes it, so the calls must come in that
 * order.
 */
#include "usage_report/csv_format.h"

#include <string>
#include <vector>

#include "usage_report/report_wording.h"

namespace kx::usage_report {

namespace {

std::string Field(const std::string& text) {
  // Text without a comma, quote or line break goes out as it is. Otherwise it is wrapped in quotes
  // and a quote inside is doubled, so a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void Record(std::ostream& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) out << (i ? "," : "") << Field(fields[i]);
  out << "\r\n";
}

std::string MomentOrEmpty(const std::optional<std::int64_t>& moment) {
  return moment ? IsoMoment(*moment) : "";
}

}  // namespace

void WriteCsv(const Overview& overview, std::ostream& out) {
  Record(out, {"program", "minutes", "uses", "first_use", "last_use", "counting"});
  for (const OverviewRow& row : overview.Rows)
    Record(out,
           {row.Program, std::to_string(row.Minutes), std::to_string(row.Uses),
            MomentOrEmpty(row.FirstStart), MomentOrEmpty(row.LastStop), RuleName(overview.Rule)});
}

void WriteCsv(const SplitReport& report, std::ostream& out) {
  std::vector<std::string> header{UnitName(report.Unit)};
  header.insert(header.end(), report.Programs.begin(), report.Programs.end());
  header.push_back("total");
  header.push_back("counting");
  Record(out, header);
  for (const SplitRow& row : report.Rows) {
    std::vector<std::string> fields{IsoRowLabel(report.Unit, row.FirstDay)};
    // Minutes match the header by position alone, so a row needs one entry per program, in the
    // order of report.Programs.
    for (const std::int64_t minutes : row.Minutes) fields.push_back(std::to_string(minutes));
    fields.push_back(std::to_string(row.Total));
    fields.push_back(RuleName(report.Rule));
    Record(out, fields);
  }
}

// The temporary writer lives until the whole expression ends, so it outlasts the WriteUseList
// call.
void WriteCsv(const UseList& list, std::ostream& out) { WriteUseList(list, *CsvUseWriter(out)); }

std::unique_ptr<UseSink> CsvUseWriter(std::ostream& out) {
  class Writer : public UseSink {
   public:
    explicit Writer(std::ostream& out) : Out(out) {}
    void Begin(const RequestedPeriod&, CountingRule rule) override {
      // The rule is the same on all rows, so its comma, name and line end are built once here.
      Rule = ',' + RuleName(rule) + "\r\n";
      Record(Out, {"program", "start", "stop", "minutes", "counting"});
    }
    void Use(const std::string& program, const UseSpan& span, std::int64_t minutes) override {
      Row(Field(program), span, minutes);
    }
    void ProgramUse(std::size_t program, const std::string& name, const UseSpan& span,
                    std::int64_t minutes) override {
      Row(Names.Of(program, name, Field), span, minutes);
    }
    void End(std::int64_t, std::int64_t) override { Rows.Flush(); }

   private:
    // Only the name may need quoting: the times, the minutes and the rule never do.
    void Row(const std::string& name, const UseSpan& span, std::int64_t minutes) {
      std::string& row = Rows.Text;
      row += name;
      row += ',';
      row += Starts.Iso(span.Start);
      row += ',';
      row += Stops.Iso(span.Stop);
      row += ',';
      AppendNumber(row, minutes);
      row += Rule;
      Rows.RowDone();
    }

    std::ostream& Out;
    std::string Rule;
    MomentTexts Starts, Stops;
    ProgramTexts Names;
    // Built from Out, so it must stay declared after it: members are initialised in declaration
    // order.
    RowBuffer Rows{Out};
  };
  return std::make_unique<Writer>(out);
}

}  // namespace kx::usage_report
