/*
 * Checks how a recorded program finds its data file. DosNameForProgram and DosNameAsGiven turn
 * text into a DOS name, tested as plain tables where nullopt means that no name can be had.
 * UsageFilePath then turns such a name into a path below a drive root, tested on real files under
 * the fixture's DriveRoot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "recorder/data_directory.h"
#include "recorder/dos_name.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

// A program's name is bent until it fits: the directory goes, then a leading dot, the text from
// the next dot on and characters a DOS name cannot hold. The rest is upper-cased and cut to eight,
// so "kronalyx-write" loses "-write" to the length, not to the dash, which "x_y-z~1" keeps.
TEST(RecorderNameTest, ProgramNamesBecomeDosNames) {
  const struct {
    std::string Program;
    std::optional<std::string> Name;
  } cases[] = {
      {"vim", "VIM"},
      {"/usr/bin/sleep", "SLEEP"},
      {"./kronalyx-write", "KRONALYX"},
      {"python3.11", "PYTHON3"},
      {"g++", "G"},
      {"my editor", "MYEDITOR"},
      {".hidden.sh", "HIDDEN"},
      {"caf\xC3\xA9", "CAF"},
      {"x_y-z~1", "X_Y-Z~1"},
      {"../../etc", "ETC"},
      {"+++", std::nullopt},
      {"/usr/bin/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DosNameForProgram(c.Program), c.Name) << c.Program;
}

// Here nothing is dropped or cut to make a name fit: only the case changes, and a .kxd ending is
// taken off.
TEST(RecorderNameTest, ChosenNamesMustBeValidAsTheyStand) {
  const struct {
    std::string Given;
    std::optional<std::string> Name;
  } cases[] = {
      {"editor", "EDITOR"},        {"Editor.kxd", "EDITOR"},    {"ABCDEFGH", "ABCDEFGH"},
      {"ABCDEFGHI", std::nullopt}, {"a/b", std::nullopt},       {"..", std::nullopt},
      {"A.TXT", std::nullopt},     {"my editor", std::nullopt}, {"", std::nullopt},
      {".KXD", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DosNameAsGiven(c.Given), c.Name) << c.Given;
}

class RecorderDataDirectoryTest : public ProgramTest {};

TEST_F(RecorderDataDirectoryTest, MakesTheDataDirectoryWhenMissing) {
  const fs::path file = UsageFilePath(DriveRoot / "fresh", "VIM");
  EXPECT_EQ(file, DriveRoot / "fresh" / "KRONALYX" / "VIM.KXD");
  EXPECT_TRUE(fs::is_directory(file.parent_path()));
}

TEST_F(RecorderDataDirectoryTest, UsesTheDirectoryAndFileThatAreThereWhateverTheirCase) {
  fs::create_directories(DriveRoot / "Kronalyx");
  std::ofstream(DriveRoot / "Kronalyx" / "vim.kxd") << "";
  EXPECT_EQ(UsageFilePath(DriveRoot, "VIM"), DriveRoot / "Kronalyx" / "vim.kxd");
  // A file not there yet gets an upper-case name, even inside a directory spelled otherwise.
  EXPECT_EQ(UsageFilePath(DriveRoot, "EMACS"), DriveRoot / "Kronalyx" / "EMACS.KXD");
  EXPECT_FALSE(fs::exists(DriveRoot / "KRONALYX"));
}

TEST_F(RecorderDataDirectoryTest, RefusesADataDirectoryThatIsAFile) {
  std::ofstream(DriveRoot / "KRONALYX") << "";
  EXPECT_THROW(UsageFilePath(DriveRoot, "VIM"), std::runtime_error);
}

}  // namespace
}  // namespace kx::testing
