#include "usage/catalogue.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "shell/app_state.h"

namespace kx {

void ScanDataFiles() {
  AppState& app = App();
  app.FileList.assign(2, "");
  platform::DriveC& drive = Pc().Drive;
  app.FileList[1] = drive.FindFirst(kDataFilePattern);
  if (app.FileList[1].empty()) {
    app.FileCount = 0;
    return;
  }
  app.FileCount = 1;
  // The count is 16-bit: a directory with more files lists the first 32767 rather than
  // overflowing it.
  for (std::string name = drive.FindNext();
       !name.empty() && app.FileCount < std::numeric_limits<std::int16_t>::max();
       name = drive.FindNext()) {
    ++app.FileCount;
    app.FileList.push_back(std::move(name));
  }
  SortFileNames();
}

void SortFileNames() {
  std::vector<std::string>& list = App().FileList;
  const std::ptrdiff_t last =
      std::clamp<std::ptrdiff_t>(App().FileCount, 0, static_cast<std::ptrdiff_t>(list.size()) - 1);
  // std::string compares by unsigned character codes, a prefix being the smaller.
  std::sort(list.begin() + 1, list.begin() + 1 + last);
}

}  // namespace kx
