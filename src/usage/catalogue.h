#pragma once
// The catalogue of usage data files in the data directory: names sorted, and their count.

#include <string>
#include <string_view>
#include <vector>

#include "dialogs/app_state.h"
#include "platform/drive_c.h"

namespace kx {

inline constexpr std::string_view kDataDirectory = "C:\\KRONALYX\\";
inline constexpr std::string_view kDataFilePattern = "C:\\KRONALYX\\*.KXD";

// The names of the data files on the drive, sorted; at most 32,767 of them, as the count is
// 16-bit.
std::vector<std::string> ListDataFiles(platform::DriveC& drive);
// Rebuilds FileList and FileCount of the application state from the drive's data directory.
void ScanDataFiles(AppState& app, platform::DriveC& drive);
// Sorts entries 1 to FileCount of FileList.
void SortFileNames(AppState& app);

}  // namespace kx
