#pragma once
// The catalogue of usage data files in the data directory: names sorted, and their count.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_c.h"

namespace kx::inline usage {

inline constexpr std::string_view kDataDirectory = "C:\\KRONALYX\\";
inline constexpr std::string_view kDataFilePattern = "C:\\KRONALYX\\*.KXD";

// The files a chooser offers: entries 1 to FileCount of FileList, entry 0 unused.
struct FileCatalogue {
  std::int16_t FileCount = 0;
  std::vector<std::string> FileList = {"", ""};
};

// The names of the data files on the drive, sorted; at most 32,767 of them, as the count is
// 16-bit.
std::vector<std::string> ListDataFiles(platform::DriveC& drive);
// Rebuilds the catalogue from the drive's data directory.
void ScanDataFiles(FileCatalogue& files, platform::DriveC& drive);
// Sorts entries 1 to FileCount of FileList.
void SortFileNames(FileCatalogue& files);

}  // namespace kx::inline usage
