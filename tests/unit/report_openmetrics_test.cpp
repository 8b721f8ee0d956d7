// kronalyx-report --format openmetrics as Prometheus takes it: promtool's check of the real
// binary's output, counters that only grow as a drive gains uses, --output replacing a file
// whole, and the user units that write it every few minutes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "support/program_test.h"
#include "unit/report_command_run.h"
#include "unit/tool_process.h"
#include "unit/user_units.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = KRONALYX_SOURCE_DIR;

// The samples of an exposition, by the metric and the program label.
std::map<std::string, double> Samples(const std::string& text) {
  std::map<std::string, double> samples;
  const std::regex line(R"re((\w+)\{host="[^"]*",program="([^"]*)"\} (\S+)\n)re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator();
       ++it)
    samples[(*it)[1].str() + " " + (*it)[2].str()] = std::stod((*it)[3].str());
  return samples;
}

class ReportOpenMetricsTest : public ProgramTest {
 protected:
  ToolRun Report(const std::vector<std::string>& more = {}, const std::string& zone = "UTC0") {
    std::vector<std::string> argv{ToolPath("kronalyx-report").string(), "--drive",
                                  DriveRoot.string(), "--format", "openmetrics"};
    argv.insert(argv.end(), more.begin(), more.end());
    return RunProgram(argv, "", {{"TZ", zone}});
  }
  void Append(const std::string& name, const std::string& lines) {
    const ToolRun run = RunProgram(
        {ToolPath("kronalyx-write").string(), "--append", (DataDirectory() / name).string()},
        lines);
    ASSERT_EQ(ExitCode(run.Status), 0) << run.Err;
  }
  static void ExpectPromtoolAccepts(const std::string& text) {
    const ToolRun checked = RunProgram({"promtool", "check", "metrics"}, text);
    EXPECT_EQ(ExitCode(checked.Status), 0) << checked.Out << checked.Err << text;
    EXPECT_EQ(checked.Out + checked.Err, "");
  }
};

TEST_F(ReportOpenMetricsTest, PromtoolAcceptsTheCountersOfAllRecordedTime) {
  Append("EDITOR.KXD", "12-02-1980 09:00 12-02-1980 12:05\n01-05-2030 10:00 01-05-2030 10:30\n");
  Append("MAIL.KXD", "12-24-1996 08:00 12-24-1996 08:45\n");
  AddRawDataFile("EMPTY.KXD", "");
  const ToolRun run = Report();
  ASSERT_EQ(ExitCode(run.Status), 0) << run.Err;
  ExpectPromtoolAccepts(run.Out);
  EXPECT_TRUE(run.Out.ends_with("\n# EOF\n"));
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  EXPECT_NE(run.Out.find("{host=\"" + std::string(host) + "\",program=\"MAIL.KXD\"}"),
            std::string::npos);
  // No period limits the counters: uses decades apart all count. A program without a use has
  // its counters at zero and no last use.
  const std::map<std::string, double> expected{
      {"kronalyx_program_use_seconds_total EDITOR.KXD", 215 * 60},
      {"kronalyx_program_use_seconds_total EMPTY.KXD", 0},
      {"kronalyx_program_use_seconds_total MAIL.KXD", 45 * 60},
      {"kronalyx_program_uses_total EDITOR.KXD", 2},
      {"kronalyx_program_uses_total EMPTY.KXD", 0},
      {"kronalyx_program_uses_total MAIL.KXD", 1},
      {"kronalyx_program_last_use_timestamp_seconds EDITOR.KXD", 1893839400},  // 2030-01-05 10:30
      {"kronalyx_program_last_use_timestamp_seconds MAIL.KXD", 851417100},     // 1996-12-24 08:45
  };
  EXPECT_EQ(Samples(run.Out), expected);
  // The records' local times are read in the machine's zone.
  EXPECT_EQ(
      Samples(Report({}, "XST-2").Out)["kronalyx_program_last_use_timestamp_seconds MAIL.KXD"],
      851417100 - 2 * 3600);
}

// Prometheus takes any drop of a counter for a restart of its source: a drive that gains a
// use, however its record lies among the others, must give counters as large as before.
TEST_F(ReportOpenMetricsTest, TheCountersOfADriveThatGainsAUseOnlyGrow) {
  Append("EDITOR.KXD", "12-02-1996 09:00 12-02-1996 12:05\n");
  std::map<std::string, double> before = Samples(Report().Out);
  for (const std::string use : {"12-03-1996 09:00 12-03-1996 09:01\n",     // a minute later
                                "01-01-1990 10:00 01-01-1990 11:00\n",     // long before the others
                                "12-04-1996 09:00 12-04-1996 09:00\n"}) {  // no minute at all
    SCOPED_TRACE(use);
    Append("EDITOR.KXD", use);
    const std::map<std::string, double> after = Samples(Report().Out);
    for (const std::string counter :
         {"kronalyx_program_use_seconds_total", "kronalyx_program_uses_total"})
      EXPECT_GE(after.at(counter + " EDITOR.KXD"), before.at(counter + " EDITOR.KXD")) << counter;
    EXPECT_EQ(after.at("kronalyx_program_uses_total EDITOR.KXD"),
              before.at("kronalyx_program_uses_total EDITOR.KXD") + 1);
    before = after;
  }
  EXPECT_EQ(before.at("kronalyx_program_use_seconds_total EDITOR.KXD"), (185 + 1 + 60) * 60);
}

// The textfile collector reads the file at any moment: it sees the old report or the new one.
TEST_F(ReportOpenMetricsTest, OutputReplacesTheFileWholeAndKeepsItWhenItCannotWrite) {
  Append("EDITOR.KXD", "12-02-1996 09:00 12-02-1996 12:05\n");
  const fs::path dir = DriveRoot / "textfile", file = dir / "kronalyx.prom";
  fs::create_directories(dir);
  std::ofstream(file) << "old\n";
  ToolRun run = Report({"--output", file.string()});
  ASSERT_EQ(ExitCode(run.Status), 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(ReadAll(file), Report().Out);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // Readable by the collector, which runs as another user.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::others_read);

  RunAsUnprivilegedUser([&] {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const ReportRun refused = RunReport(
        {"--drive", DriveRoot.string(), "--format=openmetrics", "--output=" + file.string()});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Err,
              "kronalyx-report: cannot write in " + dir.string() + ": Permission denied\n");
    fs::permissions(dir, fs::perms::owner_all);
  });
  EXPECT_EQ(ReadAll(file), Report().Out);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// The units verify as shipped; the service's own command line is then run for a directory,
// as the timer would run it.
TEST_F(ReportOpenMetricsTest, TheTimerAndServiceVerifyAndWriteTheFileTheCollectorReads) {
  const std::string service = ReadAll(kSourceRoot / "data/systemd/kronalyx-metrics@.service");
  const std::string timer = ReadAll(kSourceRoot / "data/systemd/kronalyx-metrics@.timer");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(service, found, std::regex("\nExecStart=kronalyx-report (.*)\n")));
  const std::string arguments = found[1].str();
  EXPECT_EQ(arguments, "--format=openmetrics --output=%f/kronalyx.prom");
  EXPECT_NE(timer.find("\nOnUnitActiveSec=5min\n"), std::string::npos);

  const ToolRun verified = VerifyUserUnits(
      kSourceRoot, DriveRoot / "units", "kronalyx-report",
      {"kronalyx-metrics@.service", "kronalyx-metrics@.timer"},
      {"kronalyx-metrics@srv-textfile.service", "kronalyx-metrics@srv-textfile.timer"});
  EXPECT_EQ(ExitCode(verified.Status), 0) << verified.Err;
  EXPECT_EQ(verified.Err, "");

  Append("EDITOR.KXD", "12-02-1996 09:00 12-02-1996 12:05\n");
  const fs::path dir = DriveRoot / "textfile";
  fs::create_directories(dir);
  std::vector<std::string> argv{ToolPath("kronalyx-report").string()};
  for (std::string word : {std::string("--format=openmetrics"),
                           std::regex_replace(arguments.substr(arguments.find(' ') + 1),
                                              std::regex("%f"), dir.string())})
    argv.push_back(word);
  const ToolRun run =
      RunProgram(argv, "", {{"KRONALYX_DRIVE_C", DriveRoot.string()}, {"TZ", "UTC0"}});
  ASSERT_EQ(ExitCode(run.Status), 0) << run.Err;
  ExpectPromtoolAccepts(ReadAll(dir / "kronalyx.prom"));
  EXPECT_EQ(Samples(ReadAll(dir / "kronalyx.prom"))["kronalyx_program_uses_total EDITOR.KXD"], 1);
}

}  // namespace
}  // namespace kx::testing
