// What every program answers to -h/--help and -V/--version: the same text for the short and
// the long option, status 0, and one version for all.
#include <gtest/gtest.h>

#include <string>

#include "unit/tool_process.h"

namespace kx::testing {
namespace {

TEST(ProgramConventionsTest, EveryProgramTakesShortAndLongHelpAndVersion) {
  for (const std::string name :
       {"kronalyx", "kronalyx-record", "kronalyx-report", "kronalyx-write"}) {
    const std::string program = ToolPath(name).string();
    const ToolRun help = RunProgram({program, "--help"}, "");
    const ToolRun shortHelp = RunProgram({program, "-h"}, "");
    EXPECT_EQ(ExitCode(help.Status), 0) << name;
    EXPECT_EQ(ExitCode(shortHelp.Status), 0) << name;
    EXPECT_NE(help.Out.find("--version"), std::string::npos) << name << ": " << help.Out;
    EXPECT_EQ(shortHelp.Out, help.Out) << name;
    for (const std::string option : {"--version", "-V"}) {
      const ToolRun version = RunProgram({program, option}, "");
      EXPECT_EQ(ExitCode(version.Status), 0) << name << " " << option << ": " << version.Err;
      EXPECT_EQ(version.Out, name + " " KRONALYX_VERSION "\n") << name << " " << option;
    }
  }
}

}  // namespace
}  // namespace kx::testing
