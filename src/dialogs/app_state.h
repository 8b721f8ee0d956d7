#pragma once
// The one record that every command shares.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/color_pairs.h"
#include "usage/catalogue.h"

namespace kx::inline dialogs {

// FileCount and FileList come from the catalogue.
struct AppState : FileCatalogue {
  std::string SelectedFile;  // bare name; empty when none is selected
  std::string StartDate;     // the report period, MM-DD-YYYY, both days included
  std::string EndDate;
  std::int16_t CalendarDay = 0;
  std::array<std::int16_t, 43> CalendarGrid{};
  std::int16_t IsColor = 0;
  ColorScheme Colors;
};

AppState& App();

}  // namespace kx::inline dialogs
