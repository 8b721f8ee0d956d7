#include "usage/record_archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "usage/record_archive_steps.h"

namespace kx::inline usage {

namespace fs = std::filesystem;

namespace {

std::optional<std::uint64_t> Number(std::string_view digits) {
  std::uint64_t n = 0;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

std::string ReadWhole(const fs::path& file) {
  std::string bytes;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace

fs::path ArchiveDirectoryOf(const fs::path& dataFile) { return dataFile.parent_path() / "ARCHIVE"; }

namespace archive_detail {

std::string BaseOf(const fs::path& dataFile) { return dataFile.stem().string(); }

std::string PartName(const fs::path& dataFile, std::uint64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return BaseOf(dataFile) + "." + digits;
}

std::optional<PartEntry> ParsePart(const fs::path& dataFile, const std::string& entry) {
  const std::string base = BaseOf(dataFile) + ".";
  if (entry.size() <= base.size() || entry.compare(0, base.size(), base) != 0) return std::nullopt;
  const std::string_view rest = std::string_view(entry).substr(base.size());
  const std::size_t dot = rest.find('.');
  const auto number = Number(rest.substr(0, dot));
  if (!number) return std::nullopt;
  PartEntry part{*number, std::nullopt};
  if (dot != std::string_view::npos) {
    const auto from = Number(rest.substr(dot + 1));
    if (!from) return std::nullopt;
    part.From = static_cast<ino_t>(*from);
  }
  return part;
}

bool MoveWentThrough(const fs::path& part, ino_t from, const struct stat& current, int currentFd) {
  if (current.st_ino != from || currentFd < 0) return true;
  // The same inode may be a new file that was given a freed number: the records tell.
  const std::string moved = ReadWhole(part);
  if (moved.empty() || current.st_size < static_cast<off_t>(moved.size())) return true;
  std::string head(moved.size(), '\0');
  std::size_t done = 0;
  while (done < head.size()) {
    const ssize_t n =
        ::pread(currentFd, head.data() + done, head.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    done += static_cast<std::size_t>(n);
  }
  return head != moved;
}

}  // namespace archive_detail

namespace {

// Longer than the coarsest step of a file system's change times (2 s), and the lag of the
// kernel's clock for them.
constexpr auto kTrustedAfter = std::chrono::seconds(3);
// Drives a run of reports asks about in turn; beyond that the least recent is read again.
constexpr std::size_t kDirectoriesKept = 8;

std::chrono::system_clock::time_point TimeOf(const timespec& t) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Nothing was added, removed or renamed in it since: a change to its entries moves both times.
bool Unchanged(const struct stat& then, const struct stat& now) {
  return then.st_dev == now.st_dev && then.st_ino == now.st_ino &&
         SameTime(then.st_mtim, now.st_mtim) && SameTime(then.st_ctim, now.st_ctim) &&
         then.st_size == now.st_size && then.st_nlink == now.st_nlink;
}

// The entries of the directory as fs::directory_iterator gives them (without "." and ".."),
// each with the type the directory tells; false, as when it cannot be opened, for one that
// gives none, and a failure after the first entry throws as the iterator's advance does.
template <class Take>
bool ReadEntries(const std::string& path, Take&& take) {
  DIR* directory = ::opendir(path.c_str());
  if (!directory) return false;
  bool any = false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(directory);
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    take(name, entry->d_type);
    any = true;
  }
  const int error = errno;
  ::closedir(directory);
  if (error != 0 && !any) return false;
  if (error != 0)
    throw fs::filesystem_error("directory iterator cannot advance",
                               std::error_code(error, std::generic_category()));
  return true;
}

}  // namespace

ArchiveListing::ArchiveListing(WallClock now) : Now(std::move(now)) {}

ArchiveListing::Directory& ArchiveListing::Current(const std::string& path, const struct stat& now,
                                                   std::chrono::system_clock::time_point asked) {
  auto found = std::find_if(Directories.begin(), Directories.end(),
                            [&](const Directory& d) { return d.Path == path; });
  if (found == Directories.end()) {
    if (Directories.size() == kDirectoriesKept) Directories.erase(Directories.begin());
    Directories.push_back(Directory{path, {}, false, {}});
  } else {
    std::rotate(found, found + 1, Directories.end());
  }
  Directory& directory = Directories.back();
  if (directory.Trusted && Unchanged(directory.Seen, now)) return directory;
  directory.Trusted = false;  // until read whole
  directory.Entries.clear();
  directory.Seen = now;
  const bool read = ReadEntries(path, [&](std::string_view name, unsigned char type) {
    directory.Entries.push_back(Entry{std::string(name), type});
  });
  std::sort(directory.Entries.begin(), directory.Entries.end());
  // now was taken before the reading, so a change while it read shows at the next stat.
  const auto limit = asked - kTrustedAfter;
  directory.Trusted = read && TimeOf(now.st_mtim) < limit && TimeOf(now.st_ctim) < limit;
  return directory;
}

std::vector<fs::path> ArchiveListing::PartsOf(const fs::path& dataFile, const struct stat& current,
                                              int currentFd) {
  const auto asked = Now();
  const std::string path = ArchiveDirectoryOf(dataFile).string();
  struct stat now {};
  if (::stat(path.c_str(), &now) != 0 || !S_ISDIR(now.st_mode)) return {};
  const Directory& directory = Current(path, now, asked);
  // The names a part of this file can have begin with its base name and a dot.
  const std::string prefix = archive_detail::BaseOf(dataFile) + ".";
  std::vector<std::pair<std::uint64_t, fs::path>> parts;
  for (auto entry = std::lower_bound(directory.Entries.begin(), directory.Entries.end(),
                                     Entry{prefix, DT_UNKNOWN});
       entry != directory.Entries.end() && entry->Name.compare(0, prefix.size(), prefix) == 0;
       ++entry) {
    const auto part = archive_detail::ParsePart(dataFile, entry->Name);
    if (!part) continue;
    const fs::path file = fs::path(path) / entry->Name;
    // A link is followed, and a type the directory does not tell is asked for.
    std::error_code error;
    if (entry->Type == DT_LNK || entry->Type == DT_UNKNOWN ? !fs::is_regular_file(file, error)
                                                           : entry->Type != DT_REG)
      continue;
    if (part->From && !archive_detail::MoveWentThrough(file, *part->From, current, currentFd))
      continue;
    parts.emplace_back(part->Number, file);
  }
  std::sort(parts.begin(), parts.end());
  std::vector<fs::path> files;
  for (auto& [number, file] : parts) files.push_back(std::move(file));
  return files;
}

std::vector<fs::path> ArchivedParts(const fs::path& dataFile, const struct stat& current,
                                    int currentFd) {
  static std::mutex shared;
  static ArchiveListing listing;
  const std::lock_guard<std::mutex> lock(shared);
  return listing.PartsOf(dataFile, current, currentFd);
}

}  // namespace kx::inline usage
