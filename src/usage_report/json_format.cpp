#include "usage_report/json_format.h"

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
  Json programs = Json::array();
  for (const OverviewRow& r : overview.Rows) {
    Json entry{{"program", r.Program}};
    entry.update(row(r));
    programs.push_back(entry);
  }
  document["programs"] = programs;
  document["total"] = row(overview.Total);
  Write(document, out);
}

void WriteJson(const SplitReport& report, std::ostream& out) {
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

void WriteJson(const UseList& list, std::ostream& out) {
  Json document = Document("uses", list.Period, list.Rule);
  Json uses = Json::array();
  for (const UseRow& use : list.Uses)
    uses.push_back({{"program", list.Programs[use.Program]},
                    {"start", IsoMoment(use.Span.Start)},
                    {"stop", IsoMoment(use.Span.Stop)},
                    {"minutes", use.Minutes}});
  document["uses"] = uses;
  document["total"] = {{"minutes", list.Total}, {"uses", list.Uses.size()}};
  Write(document, out);
}

}  // namespace kx::usage_report
