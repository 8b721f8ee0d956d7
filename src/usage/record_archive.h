#pragma once
// The archive of a data file: the older records the recorder moved out of it before the file
// grew past what the reports read. It lies in ARCHIVE beside the data files, where the program's
// list of files does not look, as NAME.001, NAME.002, ... in the order they were moved; each is
// a data file of its own, so a copy of one back beside the others can be read as any other.
//
// A move is made under the data file's exclusive lock: the part is written under a name that
// still carries the identity of the data file it came from (NAME.001.<inode>), the data file is
// replaced by one of its newer records, and only then does the part take its own name. Whoever
// finds a part still so named can tell whether its data file was replaced (the move went
// through) or not (its records are still in the data file), so no record is counted twice or
// lost, whatever point a crash stopped the move at.

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kx::inline usage {

// The first record count that the reports cannot read; an append never reaches it.
inline constexpr std::int64_t kUnreadableRecordCount = 32767;
// The records a move leaves in the data file: the newest half.
inline constexpr std::int64_t kRecordsKeptByMove = 16383;

std::filesystem::path ArchiveDirectoryOf(const std::filesystem::path& dataFile);

// The parts whose records are no longer in the data file, oldest first. current: the data file
// as it is open now (its identity and its first records tell a move that did not go through);
// st_ino 0 when there is none. Ask with the data file locked, so that no move of it is under
// way. The ARCHIVE directories are read through one ArchiveListing that the process shares.
std::vector<std::filesystem::path> ArchivedParts(const std::filesystem::path& dataFile,
                                                 const struct stat& current, int currentFd);

// The ARCHIVE directories read once for many data files: a directory is read again only when a
// stat of it, made for each file, shows it changed since. A report of thousands of files then
// reads the directory once, not once a file. Change times come in steps (up to 2 s on some file
// systems), so a directory that changed shortly before it was read could change again unseen
// within the same step: such a listing is not trusted, and the directory is read for each file
// until its last change is older than that.
class ArchiveListing {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  explicit ArchiveListing(WallClock now = std::chrono::system_clock::now);

  // As ArchivedParts.
  std::vector<std::filesystem::path> PartsOf(const std::filesystem::path& dataFile,
                                             const struct stat& current, int currentFd);

 private:
  struct Entry {
    std::string Name;
    unsigned char Type;  // as the directory gives it (DT_REG, DT_LNK, DT_UNKNOWN, ...)
    bool operator<(const Entry& other) const { return Name < other.Name; }
  };
  struct Directory {
    std::string Path;
    struct stat Seen {};         // the directory as it was when read
    bool Trusted = false;        // its last change was long enough before the reading
    std::vector<Entry> Entries;  // by name
  };
  Directory& Current(const std::string& path, const struct stat& now,
                     std::chrono::system_clock::time_point asked);

  WallClock Now;
  std::vector<Directory> Directories;  // the most recently asked last
};

}  // namespace kx::inline usage
