/*
 * Writes reports as JSON along two paths. The overview and the split are built as ordered trees,
 * with Document giving the common head and Write the dump, so keys come out in the order they are
 * added. The use list is written as text by a sink that takes Begin, then its uses, then End. A
 * change to the head, the indent or the escaping has to be made on both paths.
 */
#include "usage_report/json_format.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "usage_report/report_wording.h"

namespace kx::usage_report {

namespace {

using Json = nlohmann::ordered_json;

Json MomentOrNull(const std::optional<std::int64_t>& moment) {
  return moment ? Json(IsoMoment(*moment)) : Json(nullptr);
}

Json Document(const std::string& report, const RequestedPeriod& period, CountingRule rule) {
  Json document;
  document["report"] = report;
  document["period"] = {{"from", period.OpenStart ? Json(nullptr) : Json(IsoDate(period.First))},
                        {"to", period.OpenEnd ? Json(nullptr) : Json(IsoDate(period.Last))}};
  document["counting"] = RuleName(rule);
  return document;
}

void Write(const Json& document, std::ostream& out) {
  // Bytes that are not valid UTF-8 come out as the replacement character, where the default
  // handler would throw. Other characters beyond ASCII are kept as they are.
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace

void WriteJson(const Overview& overview, std::ostream& out) {
  Json document = Document("overview", overview.Period, overview.Rule);
  auto row = [](const OverviewRow& r) {
    return Json{{"minutes", r.Minutes},
                {"uses", r.Uses},
                {"first_use", MomentOrNull(r.FirstStart)},
                {"last_use", MomentOrNull(r.LastStop)}};
  };
  // Made an array from the start, so that no programs gives [] and not null.
  Json programs = Json::array();
  for (const OverviewRow& r : overview.Rows) {
    Json entry{{"program", r.Program}};
    // Merged in after the name, so that program stays the entry's first key; the total takes the
    // same fields without one.
    entry.update(row(r));
    programs.push_back(entry);
  }
  document["programs"] = programs;
  document["total"] = row(overview.Total);
  Write(document, out);
}

void WriteJson(const SplitReport& report, std::ostream& out) {
  // The unit's name serves twice: as the report's kind and as the key of each row's label.
  const std::string unit = UnitName(report.Unit);
  Json document = Document(unit, report.Period, report.Rule);
  Json rows = Json::array();
  for (const SplitRow& r : report.Rows) {
    Json minutes = Json::object();
    for (std::size_t p = 0; p < report.Programs.size(); ++p)
      minutes[report.Programs[p]] = r.Minutes[p];
    rows.push_back(
        {{unit, IsoRowLabel(report.Unit, r.FirstDay)}, {"minutes", minutes}, {"total", r.Total}});
  }
  document["rows"] = rows;
  Json totals = Json::object();
  for (std::size_t p = 0; p < report.Programs.size(); ++p)
    totals[report.Programs[p]] = report.ProgramTotals[p];
  document["total"] = {{"minutes", totals}, {"total", report.Total}};
  Write(document, out);
}

void WriteJson(const UseList& list, std::ostream& out) { WriteUseList(list, *JsonUseWriter(out)); }

std::unique_ptr<UseSink> JsonUseWriter(std::ostream& out) {
  // Laid out as Write lays out a document, so that a list of millions of uses (about 1.4 KB
  // each as a document's nodes) is written as it is read.
  class Writer : public UseSink {
   public:
    explicit Writer(std::ostream& out) : Out(out) {}
    void Begin(const RequestedPeriod& period, CountingRule rule) override {
      const auto date = [](bool open, DayNumber day) {
        return open ? std::string("null") : Quoted(IsoDate(day));
      };
      Out << "{\n  \"report\": \"uses\",\n  \"period\": {\n    \"from\": "
          << date(period.OpenStart, period.First)
          << ",\n    \"to\": " << date(period.OpenEnd, period.Last)
          << "\n  },\n  \"counting\": " << Quoted(RuleName(rule)) << ",\n  \"uses\": [";
    }
    void Use(const std::string& program, const UseSpan& span, std::int64_t minutes) override {
      Row(Quoted(program), span, minutes);
    }
    void ProgramUse(std::size_t program, const std::string& name, const UseSpan& span,
                    std::int64_t minutes) override {
      Row(Names.Of(program, name, Quoted), span, minutes);
    }
    void End(std::int64_t total, std::int64_t uses) override {
      // Rows still in the buffer must reach the stream before the closing text, which goes to it
      // directly.
      Rows.Flush();
      // With no uses the bracket closes at once, giving [] as a dumped empty array does.
      Out << (Any ? "\n  ]" : "]") << ",\n  \"total\": {\n    \"minutes\": " << total
          << ",\n    \"uses\": " << uses << "\n  }\n}\n";
    }

   private:
    void Row(const std::string& name, const UseSpan& span, std::int64_t minutes) {
      std::string& row = Rows.Text;
      // The comma goes before every row but the first, since a row cannot know whether another
      // follows.
      row += Any ? ",\n    {\n      \"program\": " : "\n    {\n      \"program\": ";
      row += name;
      row += ",\n      \"start\": \"";
      row += Starts.Iso(span.Start);
      row += "\",\n      \"stop\": \"";
      row += Stops.Iso(span.Stop);
      row += "\",\n      \"minutes\": ";
      AppendNumber(row, minutes);
      row += "\n    }";
      Any = true;
      Rows.RowDone();
    }

    // Program names and times are plain ASCII; anything else is escaped as a document is.
    static std::string Quoted(const std::string& text) {
      // A byte over 127 fails here whether char is signed (negative, so below 0x20) or unsigned
      // (not below 0x7f).
      const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
      });
      if (plain) return '"' + text + '"';
      return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    }

    // The stream must outlive the writer. Out stands before Rows because members are initialised
    // in the order of their declaration and Rows is built from it.
    std::ostream& Out;
    bool Any = false;
    MomentTexts Starts, Stops;
    ProgramTexts Names;
    RowBuffer Rows{Out};
  };
  return std::make_unique<Writer>(out);
}

}  // namespace kx::usage_report
