/*
 * Checks which commands a PATH cannot start, and the message that names them, against two
 * directories filled by the fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "recorder/programs_on_path.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

class ProgramsOnPathTest : public ProgramTest {
 protected:
  ProgramsOnPathTest() {
    for (const fs::path& dir : {One, Two}) fs::create_directories(dir);
    for (const auto& [file, mode] :
         {std::pair{One / "ready", 0755}, {Two / "later", 0755}, {One / "plain", 0644}}) {
      std::ofstream(file) << "#!/bin/sh\n";
      ::chmod(file.c_str(), mode);
    }
    fs::create_directories(One / "folder");
  }
  // Members are initialised before the constructor's body runs, so both paths are ready there
  // although declared below it.
  const fs::path One = DriveRoot / "one", Two = DriveRoot / "two";
};

TEST_F(ProgramsOnPathTest, OnlyAnExecutableFileInADirectoryOfThePathCounts) {
  // The double colon leaves an empty entry in the middle, which must not hide the directory after
  // it.
  const std::string path = One.string() + "::" + Two.string();
  // The answer comes sorted, not in the order asked: plain lacks the execute bit, folder is a
  // directory and firefox does not exist.
  EXPECT_EQ(CommandsNotOnPath({"ready", "later", "plain", "folder", "firefox"}, path),
            (std::vector<std::string>{"firefox", "folder", "plain"}));
  EXPECT_EQ(CommandsNotOnPath({"ready", "later"}, path), std::vector<std::string>{});
  EXPECT_EQ(CommandsNotOnPath({"later"}, One.string()), std::vector<std::string>{"later"});

  EXPECT_EQ(NotOnPathMessage({}), "");
  const std::string said = NotOnPathMessage({"firefox", "gimp"});
  EXPECT_EQ(said.find("not found on the PATH: firefox, gimp"), 0u) << said;
}

}  // namespace
}  // namespace kx::testing
