// The files shipped with the recorder: its systemd user unit and its manual page, checked by
// the tools that will read them.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/program_test.h"
#include "unit/tool_process.h"
#include "unit/user_units.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = KRONALYX_SOURCE_DIR;

class RecorderShippedFilesTest : public ProgramTest {};

TEST_F(RecorderShippedFilesTest, TheUserUnitVerifiesAndRunsTheWatcherOnTheUsersList) {
  const std::string unit = ReadAll(kSourceRoot / "data/systemd/kronalyx-record.service");
  const std::regex execStart("\nExecStart=kronalyx-record (.*)\n");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(unit, found, execStart)) << unit;
  // The user's options from the unit's environment file (--idle-after), then the list.
  EXPECT_EQ(found[1].str(), "$KRONALYX_RECORD_OPTIONS --watch-file=%E/kronalyx/watch");
  EXPECT_NE(unit.find("\nEnvironmentFile=-%E/kronalyx/record.env\n"), std::string::npos);

  const ToolRun verified =
      VerifyUserUnits(kSourceRoot, DriveRoot / "units", "kronalyx-record",
                      {"kronalyx-record.service"}, {"kronalyx-record.service"});
  EXPECT_EQ(ExitCode(verified.Status), 0) << verified.Err;
  EXPECT_EQ(verified.Err, "");
}

TEST_F(RecorderShippedFilesTest, TheManualPageFormatsWithoutWarnings) {
  const ToolRun formatted =
      RunProgram({"man", "--warnings", "-l", (kSourceRoot / "man/kronalyx-record.1").string()}, "",
                 {{"MANWIDTH", "80"}, {"MAN_KEEP_FORMATTING", ""}});
  EXPECT_EQ(ExitCode(formatted.Status), 0) << formatted.Err;
  EXPECT_EQ(formatted.Err, "");
  for (const char* topic :
       {"--watch-file", "WATCH LIST", "THE LOCK", "less than the interval", "wrapper mode",
        "--idle-after", "ACTIVITY", "8 seconds", "IdleSinceHint", "sleep", "--focus", "FOCUS",
        "_NET_ACTIVE_WINDOW", "tpgid"})
    EXPECT_NE(formatted.Out.find(topic), std::string::npos) << topic;
}

}  // namespace
}  // namespace kx::testing
