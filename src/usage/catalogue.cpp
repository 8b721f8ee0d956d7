#include "usage/catalogue.h"

#include <algorithm>
#include <limits>

namespace kx::inline usage {

namespace {

// Sorts entries first to last of the list. std::string compares by unsigned character codes,
// a prefix being the smaller.
void SortNames(std::vector<std::string>& list, std::ptrdiff_t first, std::ptrdiff_t last) {
  std::sort(list.begin() + first, list.begin() + last);
}

}  // namespace

std::vector<std::string> ListDataFiles(platform::DriveC& drive) {
  std::vector<std::string> names;
  // The count is 16-bit: a directory with more files lists the first 32767 rather than
  // overflowing it.
  for (std::string name = drive.FindFirst(kDataFilePattern);
       !name.empty() && names.size() < std::numeric_limits<std::int16_t>::max();
       name = drive.FindNext())
    names.push_back(std::move(name));
  SortNames(names, 0, static_cast<std::ptrdiff_t>(names.size()));
  return names;
}

void ScanDataFiles(FileCatalogue& app, platform::DriveC& drive) {
  std::vector<std::string> names = ListDataFiles(drive);
  app.FileCount = static_cast<std::int16_t>(names.size());
  app.FileList.assign(1, "");
  app.FileList.insert(app.FileList.end(), std::make_move_iterator(names.begin()),
                      std::make_move_iterator(names.end()));
  // Entry 1 is there even when no file is.
  if (app.FileList.size() < 2) app.FileList.push_back("");
}

void SortFileNames(FileCatalogue& app) {
  std::vector<std::string>& list = app.FileList;
  const std::ptrdiff_t last =
      std::clamp<std::ptrdiff_t>(app.FileCount, 0, static_cast<std::ptrdiff_t>(list.size()) - 1);
  SortNames(list, 1, 1 + last);
}

}  // namespace kx::inline usage
