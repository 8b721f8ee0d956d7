#pragma once
// The pieces of an archive move that the appending code and the archive's readers share.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kx::inline usage::archive_detail {

struct PartEntry {
  std::uint64_t Number = 0;
  std::optional<ino_t> From;  // a part still being moved: the inode of its data file
};

std::string BaseOf(const std::filesystem::path& dataFile);
// NAME.001 for the first part of NAME.KXD.
std::string PartName(const std::filesystem::path& dataFile, std::uint64_t number);
std::optional<PartEntry> ParsePart(const std::filesystem::path& dataFile, const std::string& entry);
// Whether the data file no longer holds the records of a part still named as being moved.
bool MoveWentThrough(const std::filesystem::path& part, ino_t from, const struct stat& current,
                     int currentFd);

}  // namespace kx::inline usage::archive_detail
