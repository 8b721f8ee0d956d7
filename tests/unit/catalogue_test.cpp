/*
 * Turns directories of test files into the program's list of data file names and checks the
 * result. Tests put files on a test drive, call ScanDataFiles with the application state and the
 * drive, then read FileList and FileCount back from that state. SortFileNames is also run alone on
 * a list and count set by hand.
 */
#include "usage/catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

class CatalogueTest : public ProgramTest {
 protected:
  // Entries 1 to FileCount, the part of the list that callers read.
  std::vector<std::string> Listed() {
    // FileList must hold at least FileCount + 1 entries, or the end iterator passes its end; with
    // a count of 2 this copies entries 1 and 2.
    const AppState& app = Ui.App;
    return {app.FileList.begin() + 1, app.FileList.begin() + 1 + app.FileCount};
  }
};

TEST_F(CatalogueTest, ListsTheDataFilesSortedByCharacterCode) {
  // AB against A_1 is decided at the second character: 'B' is 66 and '_' is 95, so AB comes first.
  for (const char* name : {"B.KXD", "A.KXD", "C.KXD", "AB.KXD", "A_1.KXD", "9.KXD", "Z~.KXD"})
    AddRawDataFile(name, "");
  ScanDataFiles(Ui.App, Ui.Pc.Machine.Drive);
  EXPECT_EQ(Ui.App.FileCount, 7);
  // '.' < digits < letters < '_' < '~'; a name that begins another sorts first.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"9.KXD", "A.KXD", "AB.KXD", "A_1.KXD", "B.KXD",
                                                "C.KXD", "Z~.KXD"}));
  EXPECT_EQ(Ui.App.FileList[0], "");
}

TEST_F(CatalogueTest, SortTouchesOnlyTheCountedEntries) {
  // Entry 0 is never sorted. In the fourth case a count of 2 covers only C and B, so A stays last
  // although it is the smallest.
  const struct {
    std::vector<std::string> List;
    std::int16_t Count;
    std::vector<std::string> Sorted;
  } cases[] = {
      {{"", "B", "A"}, 0, {"", "B", "A"}},
      {{"", "B", "A"}, 1, {"", "B", "A"}},
      {{"", "B", "A"}, 2, {"", "A", "B"}},
      {{"", "C", "B", "A"}, 2, {"", "B", "C", "A"}},
      {{"", "\xE9", "Z", "a"}, 3, {"", "Z", "a", "\xE9"}},  // codes above 127 sort last
  };
  for (const auto& c : cases) {
    Ui.App.FileList = c.List;
    Ui.App.FileCount = c.Count;
    SortFileNames(Ui.App);
    EXPECT_EQ(Ui.App.FileList, c.Sorted) << "count " << c.Count;
  }
}

TEST_F(CatalogueTest, EmptyOrMissingDirectoryGivesNoFiles) {
  // Names and count left from an earlier scan must go. An empty result still has two entries, both
  // empty.
  Ui.App.FileList = {"", "OLD.KXD", "OLDER.KXD"};
  Ui.App.FileCount = 2;
  ScanDataFiles(Ui.App, Ui.Pc.Machine.Drive);  // no data directory at all
  EXPECT_EQ(Ui.App.FileCount, 0);
  EXPECT_EQ(Ui.App.FileList, (std::vector<std::string>{"", ""}));
  EXPECT_FALSE(fs::exists(DriveRoot / "KRONALYX"));  // a scan creates nothing

  AddRawDataFile("NOTES.TXT", "");
  AddRawDataFile("A.KX", "");
  AddRawDataFile("A.KXDX", "");
  ScanDataFiles(Ui.App, Ui.Pc.Machine.Drive);
  EXPECT_EQ(Ui.App.FileCount, 0);
}

TEST_F(CatalogueTest, HostNamesMatchCaseInsensitivelyAndAreListedInUpperCase) {
  fs::create_directories(DriveRoot / "kronalyx");
  // On a case-sensitive host the last two are separate files, yet their shared upper-case name is
  // listed once.
  std::ofstream(DriveRoot / "kronalyx" / "word.kxd") << "";
  std::ofstream(DriveRoot / "kronalyx" / "Calc.Kxd") << "";
  std::ofstream(DriveRoot / "kronalyx" / "CALC.KXD") << "";  // the same DOS name
  ScanDataFiles(Ui.App, Ui.Pc.Machine.Drive);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"CALC.KXD", "WORD.KXD"}));
}

TEST_F(CatalogueTest, OnlyRegularFilesWithDosNamesAreListed) {
  const fs::path dir = DataDirectory();
  AddRawDataFile("GOOD.KXD", "");
  AddRawDataFile("READONLY.KXD", "");
  fs::permissions(dir / "READONLY.KXD", fs::perms::owner_read);
  fs::create_directory(dir / "FOLDER.KXD");
  fs::create_directory(DriveRoot / "ELSEWHERE");
  // A link is judged by what it leads to: a directory or nothing here, so neither is listed.
  fs::create_directory_symlink(DriveRoot / "ELSEWHERE", dir / "DIRLINK.KXD");
  fs::create_symlink(dir / "GOOD.KXD", dir / "FILELINK.KXD");  // a link to a file is the file
  fs::create_symlink(dir / "GONE", dir / "DANGLING.KXD");
  ASSERT_EQ(::mkfifo((dir / "PIPE.KXD").c_str(), 0600), 0);
  // These break the name rules by length (11 characters before the dot), blanks, control
  // characters, a byte above 127, a second dot, an empty stem or a plus sign.
  for (const char* name : {"TOOLONGNAME.KXD", "two words.kxd", "tab\t.kxd", "new\nline.kxd",
                           "esc\x1b[2J.kxd", "caf\xC3\xA9.kxd", "a.b.kxd", ".kxd", "A+B.KXD"})
    AddRawDataFile(name, "");
  ScanDataFiles(Ui.App, Ui.Pc.Machine.Drive);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"FILELINK.KXD", "GOOD.KXD", "READONLY.KXD"}));
}

TEST_F(CatalogueTest, ScanListsOneFileButSelectsNothing) {
  AddRawDataFile("ONLY.KXD", "");
  ScanDataFiles(Ui.App, Ui.Pc.Machine.Drive);
  EXPECT_EQ(Ui.App.FileCount, 1);
  EXPECT_EQ(Listed(), std::vector<std::string>{"ONLY.KXD"});
  // The scan itself never selects: only start-up does.
  EXPECT_EQ(Ui.App.SelectedFile, "");
}

TEST_F(CatalogueTest, CountStopsAtTheSixteenBitLimit) {
  const fs::path dir = DataDirectory();
  // F0 to F32767 is one file more than a signed 16-bit count can hold. The list then has 32767
  // names plus the empty entry 0, and the surplus file is dropped without the count wrapping.
  for (int i = 0; i < 32768; ++i) std::ofstream(dir / ("F" + std::to_string(i) + ".KXD"));
  ScanDataFiles(Ui.App, Ui.Pc.Machine.Drive);
  EXPECT_EQ(Ui.App.FileCount, 32767);
  EXPECT_EQ(Ui.App.FileList.size(), 32768u);
  EXPECT_TRUE(std::is_sorted(Ui.App.FileList.begin() + 1, Ui.App.FileList.end()));
}

}  // namespace
}  // namespace kx::testing
