#include "usage/record_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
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

std::vector<std::pair<std::uint64_t, fs::path>> ListParts(const fs::path& dataFile,
                                                          const struct stat& current,
                                                          int currentFd) {
  std::vector<std::pair<std::uint64_t, fs::path>> parts;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(ArchiveDirectoryOf(dataFile), error)) {
    const auto part = ParsePart(dataFile, entry.path().filename().string());
    if (!part || !entry.is_regular_file(error)) continue;
    if (part->From && !MoveWentThrough(entry.path(), *part->From, current, currentFd)) continue;
    parts.emplace_back(part->Number, entry.path());
  }
  std::sort(parts.begin(), parts.end());
  return parts;
}

}  // namespace archive_detail

std::vector<fs::path> ArchivedParts(const fs::path& dataFile, const struct stat& current,
                                    int currentFd) {
  std::vector<fs::path> files;
  for (auto& [number, file] : archive_detail::ListParts(dataFile, current, currentFd))
    files.push_back(std::move(file));
  return files;
}

}  // namespace kx::inline usage
