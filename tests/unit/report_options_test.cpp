// kronalyx-report's command line: the options in both forms, its periods, the usage errors
// that end it with status 2, and a report it cannot write.
#include "usage_report/report_options.h"

#include <gtest/gtest.h>

#include "support/program_test.h"
#include "unit/report_command_run.h"
#include "usage_report/report_period.h"
#include "usage_report/usage_error.h"

namespace kx::testing {
namespace {

using namespace usage_report;

// The CommandLine is a named local because the parser works through the raw Argv pointers, which
// have to stay valid for the whole call.
usage_report::ReportOptions Parse(std::vector<std::string> args) {
  CommandLine line(args);
  return ParseReportOptions(line.Argc(), line.Argv.data());
}

TEST(ReportOptionsTest, ValuesComeInBothFormsAndNamesStandAnywhere) {
  // The two lists spell the same command line, once with separate values and once with equals
  // signs, so one set of expectations serves both. The names stand between options to show that
  // order does not matter.
  for (const auto& args :
       {std::vector<std::string>{"--drive", "/a", "editor", "--drive", "/b", "--by", "week",
                                 "--format", "csv", "mail", "--from", "12-01-1996", "--period",
                                 "all"},
        std::vector<std::string>{"--drive=/a", "editor", "--drive=/b", "--by=week", "--format=csv",
                                 "mail", "--from=12-01-1996", "--period=all"}}) {
    const ReportOptions options = Parse(args);
    // A repeated --drive adds to the list in the order given instead of replacing the earlier
    // value.
    EXPECT_EQ(options.Drives, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(options.Names, (std::vector<std::string>{"editor", "mail"}));
    // --by sets two fields: it selects the split view as well as the unit of its rows.
    EXPECT_EQ(options.View, ReportView::Split);
    EXPECT_EQ(options.Unit, SplitUnit::Week);
    EXPECT_EQ(options.Format, OutputFormat::Csv);
    EXPECT_EQ(options.From, "12-01-1996");
    EXPECT_EQ(options.Period, "all");
  }
  // A bare -- ends the options, so what follows is a name even when it starts with dashes.
  EXPECT_EQ(Parse({"--", "--odd-name"}).Names, std::vector<std::string>{"--odd-name"});
}

TEST(ReportOptionsTest, UsageErrorsEndWithStatusTwoAndSayWhy) {
  // Says holds only the start of the message after the program's name, so an entry may stop early,
  // as the one for fortnight does within the list of periods. The 1582-12-31 case is a well-formed
  // date that is still refused.
  const struct {
    std::vector<std::string> Args;
    std::string Says;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"--from"}, "option --from needs a value"},
      {{"--by", "year"}, "--by takes day, week or month, not \"year\""},
      {{"--format=xml"}, "--format takes text, csv, json, svg, html or openmetrics, not \"xml\""},
      {{"--format=openmetrics", "--by", "day"}, "--format openmetrics counts all recorded time"},
      {{"--period", "week", "--format=openmetrics"},
       "--format openmetrics counts all recorded time"},
      {{"--output="}, "--output needs a file name"},
      {{"--by", "day", "--uses"}, "--by and --uses are two different reports"},
      {{"--from", "12/01/1996"}, "--from takes MM-DD-YYYY or YYYY-MM-DD, not \"12/01/1996\""},
      {{"--to", "02-30-1997"}, "--to 02-30-1997 is no date of the calendar"},
      {{"--from", "1582-12-31"}, "--from 1582-12-31 is no date of the calendar"},
      {{"--period", "fortnight"}, "--period takes today, yesterday, week"},
      {{"--from", "12-21-1996", "--to", "12-01-1996"},
       "the period would end on 12-01-1996, before it starts on 12-21-1996"},
      {{"--drive", "/nonexistent/kronalyx"}, "--drive /nonexistent/kronalyx: no such directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.front());
    const ReportRun run = RunReport(c.Args);
    EXPECT_EQ(run.Status, 2);
    // Standard output stays empty on a usage error, so a redirected report never holds the
    // message.
    EXPECT_EQ(run.Out, "");
    // rfind with position 0 can match only at the very start, so this is a prefix test: a message
    // with anything before it gives npos and fails.
    EXPECT_EQ(run.Err.rfind("kronalyx-report: " + c.Says, 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find("Try 'kronalyx-report --help'."), std::string::npos);
  }
}

class ReportNamesTest : public ProgramTest {};

TEST_F(ReportNamesTest, AnUnknownNameIsAUsageErrorThatNamesIt) {
  AddDataFile("EDITOR.KXD", {Use("12-02-1996 09:00", "12-02-1996 10:00")});
  // The drive holds EDITOR.KXD alone. The second name would lead back to that very file if it were
  // joined to the data directory as a path, yet it must be refused like a missing one; the third
  // differs from it only in the extension.
  for (const std::string name : {"mail", "../KRONALYX/EDITOR.KXD", "EDITOR.TXT"}) {
    const ReportRun run = RunReport({"--drive", DriveRoot.string(), name});
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("(for \"" + name + "\") in " + DataDirectory().string()),
              std::string::npos)
        << run.Err;
  }
}

class ReportOutputTest : public ProgramTest {};

// A full disk or a closed pipe loses the report: the status and standard error say so.
TEST_F(ReportOutputTest, AReportThatCannotBeWrittenEndsWithStatusOne) {
  AddDataFile("EDITOR.KXD", {Use("12-02-1996 09:00", "12-02-1996 10:00")});
  for (const std::string format : {"text", "csv", "json"}) {
    SCOPED_TRACE(format);
    std::vector<std::string> args{"--drive", DriveRoot.string(), "--format", format};
    CommandLine line(args);
    // A stream without a buffer has its badbit set from the start, so everything written to it
    // fails, as on a full disk.
    std::ostream nowhere(nullptr);
    std::ostringstream err;
    // The command is called directly here, not through RunReport, so that the test can hand it the
    // failing stream.
    EXPECT_EQ(
        RunReportCommand(line.Argc(), line.Argv.data(), DayNumberOf(12, 21, 1996), nowhere, err),
        1);
    // The whole text is compared, so a failed write gives this one line without the --help hint
    // that follows a usage error.
    EXPECT_EQ(err.str(), "kronalyx-report: the report could not be written\n");
  }
}

TEST(ReportPeriodTest, NamedPeriodsCountFromTodayAndWeeksStartOnSunday) {
  const DayNumber today = DayNumberOf(12, 18, 1996);  // a Wednesday
  // With neither end given, the dates are those of the name alone.
  auto dates = [&](const std::string& name) {
    const RequestedPeriod p = ResolvePeriod(name, std::nullopt, std::nullopt, today);
    return Julian2Date(p.First) + " " + Julian2Date(p.Last);
  };
  EXPECT_EQ(dates("today"), "12-18-1996 12-18-1996");
  EXPECT_EQ(dates("yesterday"), "12-17-1996 12-17-1996");
  // The current week runs on to its Saturday, past today: Wednesday the 18th gives Sunday the 15th
  // to the 21st. The current month and year likewise reach their last day.
  EXPECT_EQ(dates("week"), "12-15-1996 12-21-1996");
  EXPECT_EQ(dates("last-week"), "12-08-1996 12-14-1996");
  EXPECT_EQ(dates("month"), "12-01-1996 12-31-1996");
  EXPECT_EQ(dates("last-month"), "11-01-1996 11-30-1996");
  EXPECT_EQ(dates("year"), "01-01-1996 12-31-1996");
  // Without a name or ends the period is today and the 30 days before it, 31 days with both ends
  // counted.
  const RequestedPeriod byDefault = ResolvePeriod(std::nullopt, std::nullopt, std::nullopt, today);
  EXPECT_EQ(Julian2Date(byDefault.First) + " " + Julian2Date(byDefault.Last),
            "11-18-1996 12-18-1996");
  // On a Sunday the week is the one it starts; in January last month is last year's December.
  EXPECT_EQ(Julian2Date(NamedPeriod("week", DayNumberOf(12, 15, 1996)).First), "12-15-1996");
  EXPECT_EQ(Julian2Date(NamedPeriod("last-month", DayNumberOf(1, 10, 1997)).First), "12-01-1996");
  // --from and --to replace the ends of a named period; all leaves the others open.
  const RequestedPeriod upTo = ResolvePeriod("all", std::nullopt, "1996-12-31", today);
  // Only the end was given, so only that side of the open period closes. The end is given year
  // first and still resolves to the same day.
  EXPECT_TRUE(upTo.OpenStart);
  EXPECT_FALSE(upTo.OpenEnd);
  EXPECT_EQ(Julian2Date(upTo.Last), "12-31-1996");
}

TEST(ReportHelpTest, HelpStatesTheCountingRuleAndVersionTheBuild) {
  const ReportRun help = RunReport({"--help"});
  EXPECT_EQ(help.Status, 0);
  // The line break inside the second phrase is part of the match, so wrapping the help text
  // differently fails this test even when its words stay the same.
  for (const char* said : {"--count period|whole", "a use counts for its time within the\nperiod",
                           "a use counts, whole, only when it starts and stops within the period"})
    EXPECT_NE(help.Out.find(said), std::string::npos) << said;
  const ReportRun version = RunReport({"--version"});
  EXPECT_EQ(version.Out, std::string("kronalyx-report ") + KRONALYX_VERSION + "\n");
}

}  // namespace
}  // namespace kx::testing
