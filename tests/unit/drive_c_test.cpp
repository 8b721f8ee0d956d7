/*
 * Checks DriveC, which serves DOS paths from a directory of the host. Most tests create real files
 * under DriveRoot, give the drive a DOS path and compare what it finds, reads or deletes with the
 * host's own view; CodeOf turns a thrown RuntimeError into its number. Two tests put names that
 * differ only in letter case side by side, which needs a host file system that tells them apart.
 * The last test works on the environment of the process instead and has to put it back.
 */
#include "platform/drive_c.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <vector>

#include "platform/runtime_error.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;
using platform::DriveC;

class DriveCTest : public ProgramTest {
 protected:
  DriveC& Drive() { return Machine.Drive; }
  void Touch(const fs::path& path, const std::string& bytes = "") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::vector<std::string> Search(const std::string& pattern) {
    std::vector<std::string> names;
    // FindNext takes no pattern: the drive itself remembers the search, so one has to be finished
    // before another begins. An empty name marks the end.
    for (std::string n = Drive().FindFirst(pattern); !n.empty(); n = Drive().FindNext())
      names.push_back(n);
    return names;
  }
  static std::int16_t CodeOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const RuntimeError& error) {
      return error.Code;
    }
    // Zero stands for no error. Exceptions of another type pass through and fail the test.
    return 0;
  }
};

TEST_F(DriveCTest, DosNames) {
  // A valid name has 1 to 8 characters, then optionally one dot and 1 to 3 more. Wildcards,
  // separators, blanks, control characters and non-ASCII bytes are refused. "ABCDEFGHI.KXD" fails
  // on its ninth letter and "A." on its empty extension.
  const struct {
    const char* Name;
    bool Valid;
  } cases[] = {
      {"A.KXD", true},    {"ABCDEFGH.KXD", true}, {"word.kxd", true},
      {"NOEXT", true},    {"A_B-C~1.$$$", true},  {"ABCDEFGHI.KXD", false},
      {"A.KXDX", false},  {"A.", false},          {".KXD", false},
      {"", false},        {"A.B.C", false},       {"A B.KXD", false},
      {"A+B.KXD", false}, {"A/B.KXD", false},     {"A\\B", false},
      {"..", false},      {"A\x01.KXD", false},   {"caf\xC3\xA9.KXD", false},
      {"A*.KXD", false},  {"A?.KXD", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::IsValidDosName(c.Name), c.Valid) << c.Name;
}

TEST_F(DriveCTest, WildcardsMatchThePaddedNameFields) {
  for (const char* name : {"A.KXD", "AB.KXD", "ABC.KXD", "B.TXT", "NOEXT", "A.KX"})
    Touch(DriveRoot / "KRONALYX" / name);
  // Names are compared as 8 and 3 columns filled up with blanks. "A?" takes A because its second
  // column is a blank, but not ABC, whose third letter meets a blank in the pattern. "*." takes
  // only names with a blank extension. Results come in sorted order, not in the order of creation.
  const struct {
    const char* Pattern;
    std::vector<std::string> Found;
  } cases[] = {
      {"C:\\KRONALYX\\*.KXD", {"A.KXD", "AB.KXD", "ABC.KXD"}},
      {"C:\\KRONALYX\\A?.KXD", {"A.KXD", "AB.KXD"}},  // ? also matches the padding
      {"C:\\KRONALYX\\A*.*", {"A.KX", "A.KXD", "AB.KXD", "ABC.KXD"}},
      {"C:\\KRONALYX\\*.", {"NOEXT"}},
      {"C:\\KRONALYX\\*.KX", {"A.KX"}},
      {"c:\\kronalyx\\b.txt", {"B.TXT"}},
      {"C:\\KRONALYX\\*.DOC", {}},
      {"C:\\NOWHERE\\*.KXD", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Search(c.Pattern), c.Found) << c.Pattern;
}

TEST_F(DriveCTest, ListedNameOpensTheFileEvenBesideASameNamedDirectory) {
  fs::create_directories(DriveRoot / "KRONALYX" / "A.KXD");  // sorts before "a.kxd"
  Touch(DriveRoot / "KRONALYX" / "a.kxd", std::string(24, 'x'));
  EXPECT_EQ(Search("C:\\KRONALYX\\*.KXD"), std::vector<std::string>{"A.KXD"});
  // The listing gives the name in upper case though the file is spelled in lower case. Opening and
  // deleting by that name must reach the file and not the directory, which has the exact spelling.
  const int handle = Drive().OpenRecordFile("C:\\KRONALYX\\A.KXD");
  EXPECT_EQ(Drive().FileLength(handle), 24);
  Drive().Close(handle);
  Drive().Delete("C:\\KRONALYX\\A.KXD");
  EXPECT_FALSE(fs::exists(DriveRoot / "KRONALYX" / "a.kxd"));
  EXPECT_TRUE(fs::is_directory(DriveRoot / "KRONALYX" / "A.KXD"));
}

// Of the spellings of one name, a file wins over a directory, then the first in byte order,
// whether or not the upper-case spelling is among them.
TEST_F(DriveCTest, ANameMeansTheSameEntryWhicheverSpellingsAreThere) {
  // Upper-case letters come before lower-case ones in byte order, so Editor.kxd beats editor.kxd.
  const struct {
    std::vector<std::string> Files, Directories;
    std::string Found;
  } cases[] = {
      {{"EDITOR.KXD", "editor.kxd"}, {}, "EDITOR.KXD"},
      {{"editor.kxd", "Editor.kxd"}, {}, "Editor.kxd"},
      {{"editor.kxd"}, {"EDITOR.KXD"}, "editor.kxd"},
      {{}, {"EDITOR.KXD"}, "EDITOR.KXD"},
  };
  for (const auto& c : cases) {
    // The spellings of one case must not stay for the next one, where they would compete.
    fs::remove_all(DriveRoot / "KRONALYX");
    for (const std::string& file : c.Files) Touch(DriveRoot / "KRONALYX" / file, file);
    for (const std::string& dir : c.Directories)
      fs::create_directories(DriveRoot / "KRONALYX" / dir);
    const auto found = Drive().HostPath("C:\\KRONALYX\\EDITOR.KXD");
    ASSERT_TRUE(found) << c.Found;
    EXPECT_EQ(found->filename().string(), c.Found);
  }
}

TEST_F(DriveCTest, RecordsAreReadByNumber) {
  std::string bytes;
  for (char c = 'a'; c < 'a' + 30; ++c) bytes += c;
  Touch(DriveRoot / "kronalyx" / "use.kxd", bytes);
  const int handle = Drive().OpenRecordFile("C:\\KRONALYX\\USE.KXD");
  EXPECT_EQ(handle, 1);
  EXPECT_EQ(Drive().FileLength(handle), 30);
  // Records count from 1 and record n starts at byte (n - 1) * 12. The third starts at 24 and has
  // only 6 of the 30 bytes left; the fourth would start at 36, past the end, and reads as empty.
  EXPECT_EQ(Drive().ReadRecord(handle, 1, 12), bytes.substr(0, 12));
  EXPECT_EQ(Drive().ReadRecord(handle, 2, 12), bytes.substr(12, 12));
  EXPECT_EQ(Drive().ReadRecord(handle, 3, 12), bytes.substr(24));  // a short last record
  EXPECT_EQ(Drive().ReadRecord(handle, 4, 12), "");
  const int second = Drive().OpenRecordFile("C:\\KRONALYX\\USE.KXD");
  EXPECT_EQ(second, 2);
  Drive().Close(handle);
  EXPECT_EQ(Drive().OpenRecordFile("C:\\KRONALYX\\USE.KXD"), 1);  // handles are reused
  Drive().CloseAll();
  EXPECT_EQ(CodeOf([&] { Drive().FileLength(second); }), 52);  // bad file number
  EXPECT_EQ(CodeOf([&] { Drive().ReadRecord(second, 1, 12); }), 52);
}

TEST_F(DriveCTest, OpeningANameThatIsNotThereCreatesItEmptyInAnExistingDirectory) {
  fs::create_directories(DriveRoot / "KRONALYX");
  const int handle = Drive().OpenRecordFile("C:\\KRONALYX\\NEW.KXD");
  EXPECT_EQ(Drive().FileLength(handle), 0);
  EXPECT_TRUE(fs::is_regular_file(DriveRoot / "KRONALYX" / "NEW.KXD"));
  // Only the file itself is created; a missing directory is an error and stays missing.
  EXPECT_EQ(CodeOf([&] { Drive().OpenRecordFile("C:\\MISSING\\NEW.KXD"); }),
            error_code::kPathNotFound);
  EXPECT_FALSE(fs::exists(DriveRoot / "MISSING"));
  fs::create_directories(DriveRoot / "KRONALYX" / "DIR.KXD");
  EXPECT_EQ(CodeOf([&] { Drive().OpenRecordFile("C:\\KRONALYX\\DIR.KXD"); }),
            error_code::kPermissionDenied);
}

TEST_F(DriveCTest, AFileReplacedByAFifoIsRefusedAtOnce) {
  const fs::path dir = DriveRoot / "KRONALYX";
  fs::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "PIPE.KXD").c_str(), 0600), 0);
  fs::create_symlink(dir / "PIPE.KXD", dir / "LINK.KXD");
  for (const char* name : {"C:\\KRONALYX\\PIPE.KXD", "C:\\KRONALYX\\LINK.KXD"}) {
    // Opening a FIFO normally blocks until the other end is opened, so the call runs on its own
    // thread and the test waits with a time limit. The future of std::async also waits in its
    // destructor, which is why a stuck open must be released before FAIL returns.
    auto opening = std::async(std::launch::async,
                              [&] { return CodeOf([&] { Drive().OpenRecordFile(name); }); });
    if (opening.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      // Let the blocked open go, so that the failure is reported rather than hung on.
      const int writer = ::open((dir / "PIPE.KXD").c_str(), O_WRONLY);
      opening.wait();
      ::close(writer);
      FAIL() << name << ": the open waited for a writer";
    }
    EXPECT_EQ(opening.get(), error_code::kPermissionDenied) << name;
  }
}

TEST_F(DriveCTest, NoDosPathReachesOutsideTheDrive) {
  // The target is a real file in a sibling directory of the drive, so a path that got out to it
  // would find something.
  const fs::path outside = DriveRoot.parent_path() / (DriveRoot.filename().string() + "-out");
  fs::create_directories(outside);
  Touch(outside / "SECRET.KXD", "secret");
  fs::create_directories(DriveRoot / "KRONALYX");
  const std::string escapes[] = {
      "C:\\..\\" + outside.filename().string() + "\\SECRET.KXD",
      "C:\\KRONALYX\\..\\..\\SECRET.KXD",
      "C:\\KRONALYX/../../SECRET.KXD",
      "C:" + outside.string() + "/SECRET.KXD",
      "D:\\SECRET.KXD",
  };
  for (const std::string& path : escapes) {
    EXPECT_EQ(Drive().HostPath(path), std::nullopt) << path;
    EXPECT_NE(CodeOf([&] { Drive().OpenRecordFile(path); }), 0) << path;
    EXPECT_NE(CodeOf([&] { Drive().Delete(path); }), 0) << path;
    EXPECT_TRUE(Search(path).empty()) << path;
  }
  EXPECT_TRUE(fs::exists(outside / "SECRET.KXD"));
  // The directory lies beside DriveRoot, not in it, so the test removes it itself.
  fs::remove_all(outside);
}

TEST_F(DriveCTest, DeleteRemovesOnlyFiles) {
  Touch(DriveRoot / "KRONALYX" / "OLD.KXD");
  Drive().Delete("c:\\kronalyx\\old.kxd");
  EXPECT_FALSE(fs::exists(DriveRoot / "KRONALYX" / "OLD.KXD"));
  EXPECT_EQ(CodeOf([&] { Drive().Delete("C:\\KRONALYX\\OLD.KXD"); }), error_code::kFileNotFound);
  EXPECT_EQ(CodeOf([&] { Drive().Delete("C:\\KRONALYX"); }), error_code::kFileNotFound);
  EXPECT_TRUE(fs::is_directory(DriveRoot / "KRONALYX"));
}

TEST_F(DriveCTest, DefaultRootFromTheEnvironment) {
  struct Saved {
    const char* Name;
    std::optional<std::string> Value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"KRONALYX_DRIVE_C", "XDG_DATA_HOME", "HOME"}) {
    // The pointer from getenv may become stale once setenv is called, so the value is copied. The
    // optional keeps an unset variable apart from an empty one, so that each can be put back as it
    // was.
    const char* value = std::getenv(name);
    saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
  }
  ::setenv("KRONALYX_DRIVE_C", "/srv/drive", 1);
  ::setenv("XDG_DATA_HOME", "/data", 1);
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(DriveC::DefaultRoot(), fs::path("/srv/drive"));
  ::setenv("KRONALYX_DRIVE_C", "", 1);
  // An empty KRONALYX_DRIVE_C counts as unset, and the next variable decides.
  EXPECT_EQ(DriveC::DefaultRoot(), fs::path("/data/kronalyx/C"));
  // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
  for (const char* relative : {"data", "./data", ""}) {
    ::setenv("XDG_DATA_HOME", relative, 1);
    EXPECT_EQ(DriveC::DefaultRoot(), fs::path("/home/u/.local/share/kronalyx/C")) << relative;
  }
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DriveC::DefaultRoot(), fs::path("/home/u/.local/share/kronalyx/C"));
  // Without HOME, or with a relative one, the home is the password database's, never the
  // current directory.
  const passwd* user = ::getpwuid(::getuid());
  // A non-fatal check, with the uses guarded by if, because returning early would skip the loop at
  // the end that restores the environment.
  EXPECT_NE(user, nullptr);
  for (const char* relative : {"", "u", "../u"}) {
    ::setenv("HOME", relative, 1);
    ::setenv("XDG_DATA_HOME", "d", 1);
    if (user) {
      EXPECT_EQ(DriveC::DefaultRoot(), fs::path(user->pw_dir) / ".local/share/kronalyx/C")
          << relative;
    }
  }
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  if (user) {
    EXPECT_EQ(DriveC::DefaultRoot(), fs::path(user->pw_dir) / ".local/share/kronalyx/C");
  }
  for (const Saved& s : saved) {
    if (s.Value)
      ::setenv(s.Name, s.Value->c_str(), 1);
    else
      ::unsetenv(s.Name);
  }
}

}  // namespace
}  // namespace kx::testing
