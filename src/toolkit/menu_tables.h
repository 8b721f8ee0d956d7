#pragma once
// The menu bar's tables: titles, items and their pull-down lines, the column map of row 1,
// the shortcut table, the colours, the pending choice, and the state of an activation.

#include <array>
#include <cstdint>
#include <string>

#include "toolkit/key.h"

namespace kx::inline toolkit {

inline constexpr int kMenuCount = 10;
inline constexpr int kMenuItemCount = 20;
inline constexpr int kShortcutCount = 25;
inline constexpr std::size_t kTitleTextLength = 15;
inline constexpr std::size_t kItemTextLength = 30;

// What a title or an item is: a title is never marked. The values are the program's state
// numbers.
enum class ItemState : std::int8_t { Absent = -1, Disabled = 0, Enabled = 1, Marked = 2 };
// Enabled, with or without the mark: it can be chosen.
constexpr bool IsEnabled(ItemState state) {
  return state == ItemState::Enabled || state == ItemState::Marked;
}

struct MenuTitle {
  std::string Text;  // 15 characters, padded with blanks
  ItemState State = ItemState::Absent;
  int AccessKey = 1;  // position of the access letter in the text, from 1
  int BarColumn = 0;  // where the highlight begins; the text starts one to the right
  int BarRight = 0;
  int BoxLeft = 0;  // the pull-down's left border
  int BoxRight = 0;
  int ItemWidth = 0;
  int LowRow = 0;  // the pull-down's shadow row
};

struct MenuItem {
  std::string Text;  // 30 characters, padded; "-" alone is a separator line
  ItemState State = ItemState::Absent;
  int AccessKey = 1;
  int Row = 0;  // screen row in the open pull-down
};

struct MenuColors {
  int NormalForeground = 0;
  int NormalBackground = 7;
  int AccessForeground = 15;
  int DisabledForeground = 8;
  int HighlightForeground = 7;
  int HighlightBackground = 0;
  int HighlightAccessForeground = 15;
};

// One binding of a key to an item; an entry with no key ends the table.
struct MenuShortcut {
  int Menu = 0;
  int Item = 0;
  Key Binding;
  friend bool operator==(const MenuShortcut&, const MenuShortcut&) = default;
};
// 25 entries, newest first: a twenty-sixth binding drops the oldest.
using MenuShortcutTable = std::array<MenuShortcut, kShortcutCount>;

struct MenuTable {
  std::array<MenuTitle, kMenuCount + 1> Titles{};  // by menu number; 0 unused
  std::array<std::array<MenuItem, kMenuItemCount + 1>, kMenuCount + 1> Items{};
  // Lines[menu][n]: the item shown on pull-down line n (screen row n + 2), or 0.
  std::array<std::array<int, kMenuItemCount + 1>, kMenuCount + 1> Lines{};
  std::array<int, 81> ColumnMap{};  // by column of row 1: the menu whose highlight is there
  MenuShortcutTable Shortcuts;
  MenuColors Colors;
  int PendingMenu = 0, PendingItem = 0;
  bool AltPrimed = true;  // Alt was seen up since the last activation it started
};
MenuTable& Menus();

// An activation of the bar, from RunMenuBar's start to its end.
struct MenuActivation {
  int CurrentMenu = 0;
  int CurrentItem = 0;  // 0: the title is current
  bool MouseMode = false;
  bool PullDownShown = false;
  bool Done = false;
  bool AltWasUp = false;
  bool AltTapped = false;
  // The pointer as last read, so the press that starts mouse mode is acted on at once.
  int PointerRow = 0, PointerColumn = 0;
  bool PointerLeft = false;
  std::array<std::string, kMenuCount + 1> Saved{};  // what each pull-down covers
  std::array<bool, kMenuCount + 1> SavedFilled{};
};
MenuActivation& Activation();

// Trailing blanks removed: the text as the bar measures and draws it.
std::string MenuText(const std::string& padded);
bool IsSeparator(const MenuItem& item);
// The character at the access-key position, or 0 when the position lies outside the text.
char AccessLetter(const std::string& padded, int accessKey);

}  // namespace kx::inline toolkit
