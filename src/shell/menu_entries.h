#pragma once
// The items of the program's four menus, as the command loop puts them on the bar.

#include <string_view>

namespace kx::inline shell {

struct MenuEntry {
  int Menu;
  int Item;
  std::string_view Text;
  int AccessKey;
};

// Defined in this order: the menu system numbers and places them as they come.
inline constexpr MenuEntry kMenuEntries[] = {
    {1, 0, "File", 1},
    {1, 1, "Select Data File F4", 1},
    {1, 2, "Delete Data File F5", 1},
    {1, 3, "-", 1},
    {1, 4, "Exit F10", 2},
    {2, 0, "Report", 1},
    {2, 1, "Simple Total F7", 1},
    {2, 2, "Detailed Report F8", 1},
    {2, 3, "Detailed to Printer F9", 13},
    {3, 0, "Date", 1},
    {3, 1, "Set Start Date F2", 5},
    {3, 2, "Set End Date F3", 5},
    {4, 0, "Help", 1},
    {4, 1, "Help F1", 1},
    {4, 2, "-", 1},
    {4, 3, "About F6", 1},
};

}  // namespace kx::inline shell
