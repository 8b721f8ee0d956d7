/*
 * Finds the data files a report covers, going from directories to drives to programs. OpenDrives
 * turns the directories into distinct drives, comparing device and inode rather than path;
 * CheckDataDirectories refuses those that exist but cannot be listed; ListPrograms groups their
 * files by name, and SelectPrograms narrows that to the names asked for. The program files hold
 * pointers to elements of the drives vector, so it must outlive them and must not be resized
 * meanwhile.
 */
#include "usage_report/data_sources.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "usage/catalogue.h"
#include "usage_report/usage_error.h"

namespace kx::usage_report {

namespace fs = std::filesystem;

namespace {

// The directory's device and inode, or the errno that stat gave.
struct Identity {
  dev_t Device = 0;
  ino_t Inode = 0;
  int Error = 0;
  bool Directory = false;
  // Only device and inode are compared, so failed lookups all look equal at (0, 0); check Error
  // before putting one in a set.
  auto operator<=>(const Identity& other) const {
    return std::pair(Device, Inode) <=> std::pair(other.Device, other.Inode);
  }
};

Identity IdentityOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {0, 0, errno, false};
  return {info.st_dev, info.st_ino, 0, S_ISDIR(info.st_mode)};
}

// Why a directory given as drive C cannot be one; empty when it can.
std::string NotADrive(const Identity& found) {
  if (found.Error == ENOENT) return "no such directory";
  if (found.Error != 0) return std::strerror(found.Error);
  return found.Directory ? "" : "not a directory";
}

// stat succeeds on a directory the user may not read, so opening it is what shows whether it can
// be listed.
void CheckListable(const fs::path& directory, const std::string& what) {
  DIR* listing = ::opendir(directory.c_str());
  if (!listing)
    throw UnreadableDataError("cannot read " + what + " " + directory.string() + ": " +
                              std::strerror(errno));
  ::closedir(listing);
}

}  // namespace

std::vector<platform::DriveC> OpenDrives(const std::vector<std::string>& directories) {
  std::vector<fs::path> roots(directories.begin(), directories.end());
  if (roots.empty()) {
    try {
      roots.push_back(platform::DriveC::DefaultRoot());
    } catch (const std::runtime_error& noHome) {  // no home directory to find it in
      throw UsageError(noHome.what());
    }
    const Identity found = IdentityOf(roots.front());
    const char* given = std::getenv("KRONALYX_DRIVE_C");
    const bool named = given && *given;
    // A missing default directory passes, but one named by the variable must exist. Other stat
    // errors on an unnamed default pass here too and are left for CheckDataDirectories.
    if (const std::string why = NotADrive(found); !why.empty() && (named || found.Error == 0))
      throw UsageError((named ? "KRONALYX_DRIVE_C " : "drive C ") + roots.front().string() + ": " +
                       why);
  }
  std::vector<platform::DriveC> drives;
  std::set<Identity> seen;
  for (const fs::path& root : roots) {
    const Identity found = IdentityOf(root);
    if (const std::string why = NotADrive(found); !why.empty()) {
      if (!directories.empty()) throw UsageError("--drive " + root.string() + ": " + why);
      drives.emplace_back(root);  // the default drive, not made yet
      continue;
    }
    platform::DriveC drive(root);
    const std::optional<fs::path> data = drive.HostPath(kDataDirectory);
    const Identity dataFound = data ? IdentityOf(*data) : Identity{};
    if (!seen.insert(found).second) continue;
    // Roots /a and /b with different inodes are still one drive when their data directories lead
    // to the same inode; keeping both would count each use twice. The first one given stays.
    if (data && dataFound.Error == 0 && !seen.insert(dataFound).second) continue;
    drives.push_back(std::move(drive));
  }
  return drives;
}

void CheckDataDirectories(const std::vector<platform::DriveC>& drives) {
  for (const platform::DriveC& drive : drives) {
    if (IdentityOf(drive.Root()).Error == ENOENT) continue;  // no data recorded yet
    CheckListable(drive.Root(), "drive C");
    const std::optional<fs::path> data = drive.HostPath(kDataDirectory);
    // A drive without a data directory has nothing to read and is no error.
    if (!data) continue;
    const Identity found = IdentityOf(*data);
    if (found.Error != 0)
      throw UnreadableDataError("cannot read the data directory " + data->string() + ": " +
                                std::strerror(found.Error));
    if (!found.Directory)
      throw UnreadableDataError("the data directory " + data->string() + " is not a directory");
    CheckListable(*data, "the data directory");
  }
}

std::vector<ProgramData> ListPrograms(std::vector<platform::DriveC>& drives) {
  // The map brings files of one name together and sorts the programs: EDITOR.KXD on two drives
  // gives one program with two files, in drive order.
  std::map<std::string, ProgramData> byName;
  for (platform::DriveC& drive : drives) {
    for (const std::string& name : ListDataFiles(drive)) {
      ProgramData& program = byName[name];
      program.Name = name;
      program.Files.push_back({&drive, name});
    }
  }
  std::vector<ProgramData> programs;
  for (auto& [name, program] : byName) programs.push_back(std::move(program));
  return programs;
}

std::string DataFileName(std::string_view argument) {
  std::string name(argument);
  // Only a to z are raised, whatever the locale; other bytes stay as they are.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  });
  // A name with a dot keeps its own extension: editor becomes EDITOR.KXD, but notes.txt becomes
  // NOTES.TXT.
  if (name.find('.') == std::string::npos) name += ".KXD";
  return name;
}

std::vector<ProgramData> SelectPrograms(std::vector<ProgramData> programs,
                                        const std::vector<std::string>& names,
                                        const std::vector<platform::DriveC>& drives) {
  if (names.empty()) return programs;
  std::vector<ProgramData> chosen;
  for (const std::string& argument : names) {
    const std::string name = DataFileName(argument);
    const auto it = std::find_if(programs.begin(), programs.end(),
                                 [&](const ProgramData& p) { return p.Name == name; });
    if (it == programs.end()) {
      std::string where;
      for (const platform::DriveC& drive : drives)
        where += (where.empty() ? "" : ", ") + (drive.Root() / "KRONALYX").string();
      throw UsageError("no data file " + name + " (for \"" + argument + "\") in " + where);
    }
    // Two spellings of one file, such as editor and EDITOR.KXD, select it once, so its time is not
    // added twice. The result keeps the order of the names given.
    if (std::none_of(chosen.begin(), chosen.end(),
                     [&](const ProgramData& p) { return p.Name == name; }))
      chosen.push_back(*it);
  }
  return chosen;
}

}  // namespace kx::usage_report
