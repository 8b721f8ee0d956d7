#pragma once
// The one record that every command shares.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/color_pairs.h"

namespace kx {

struct AppState {
  std::string SelectedFile;  // bare name; empty when none is selected
  std::int16_t FileCount = 0;
  std::vector<std::string> FileList = {"", ""};  // entries 1 to FileCount; 0 unused
  std::string StartDate;  // the report period, MM-DD-YYYY, both days included
  std::string EndDate;
  std::int16_t CalendarDay = 0;
  std::array<std::int16_t, 43> CalendarGrid{};
  std::int16_t IsColor = 0;
  ColorScheme Colors;
};

AppState& App();

}  // namespace kx
