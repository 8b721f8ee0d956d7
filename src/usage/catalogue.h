#pragma once
// The catalogue of usage data files in the data directory: names sorted, and their count.

#include <string_view>

namespace kx {

inline constexpr std::string_view kDataDirectory = "C:\\KRONALYX\\";
inline constexpr std::string_view kDataFilePattern = "C:\\KRONALYX\\*.KXD";

// Rebuilds FileList and FileCount of the application state from the data directory.
void ScanDataFiles();
// Sorts entries 1 to FileCount of FileList.
void SortFileNames();

}  // namespace kx
