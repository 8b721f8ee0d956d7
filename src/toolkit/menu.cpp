/*
 * Holds the menu bar's data and turns keystrokes into a pending choice of menu and item.
 * InitMenuBar clears the single shared table, SetMenuItem and SetMenuShortcut fill it,
 * LayoutMenuBar computes positions from the texts and DrawMenuBar paints the titles at them, so
 * they must run in that order. PollMenu then tries shortcuts first and an activation second. Both
 * leave their result in the table's pending pair, which stays until TakeMenuChoice clears it.
 */
#include "toolkit/menu.h"

#include <algorithm>

#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "toolkit/mouse.h"

namespace kx::inline toolkit {

namespace {

bool ValidMenu(int menu) { return menu >= 1 && menu <= kMenuCount; }
bool ValidItem(int item) { return item >= 1 && item <= kMenuItemCount; }

// Texts are stored at a fixed length, cut or filled with blanks; MenuText takes the blanks off
// again for measuring and drawing.
std::string Padded(std::string_view text, std::size_t length) {
  std::string out(text.substr(0, length));
  out.resize(length, ' ');
  return out;
}

// A key whose code is 0 cannot be bound: its entry would end the table.
bool Bindable(Key key) { return !key.IsNone() && key.Code() != 0; }

// Later entries move up to close the gap, because searches of the table stop at the first entry
// without a key.
void EraseEntry(int index) {
  MenuShortcutTable& entries = Menus().Shortcuts;
  std::copy(entries.begin() + index + 1, entries.end(), entries.begin() + index);
  entries.back() = MenuShortcut{};
}

// The newest entry goes first, so when two items share a key the later binding is the one found.
// In a full table the last entry drops out.
void InsertFirstEntry(int menu, int item, Key key) {
  MenuShortcutTable& entries = Menus().Shortcuts;
  std::copy_backward(entries.begin(), entries.end() - 1, entries.end());
  entries.front() = MenuShortcut{menu, item, key};
}

void ClearTitle(MenuTitle& title) {
  title.BoxRight = title.BoxLeft = title.BarRight = title.BarColumn = title.ItemWidth = 0;
  title.State = ItemState::Absent;
}

// Places the shown items on rows 3 onward and gives the box its width.
void LayoutItems(int menu) {
  MenuTable& table = Menus();
  MenuTitle& title = table.Titles[menu];
  title.ItemWidth = 0;
  int row = 3;
  for (int item = 1; item <= kMenuItemCount; ++item) {
    MenuItem& entry = table.Items[menu][item];
    // Lines maps a line of the box back to its item for the mouse. Absent items take no row: with
    // item 2 absent, item 3 lands on row 4 and Lines[2] holds 3.
    table.Lines[menu][row - 2] = 0;
    if (entry.State == ItemState::Absent) continue;
    table.Lines[menu][row - 2] = item;
    entry.Row = row++;
    title.ItemWidth = std::max(title.ItemWidth, static_cast<int>(MenuText(entry.Text).size()));
  }
  if (row > 3) {
    // The 3 stands for the mark column, the blank after the text and the right border. With
    // BoxLeft 1 and a widest text of 19, the box covers columns 1 to 23.
    title.BoxRight = title.BoxLeft + title.ItemWidth + 3;
    // The box and its two-column shadow must end by column 80.
    const int excess = title.BoxRight - 78;
    if (excess > 0) title.BoxLeft -= excess, title.BoxRight -= excess;
  } else {
    // A menu with no shown items is disabled, so it cannot be opened.
    title.State = ItemState::Disabled;
  }
  // Here row is the bottom border's, so LowRow is the shadow row beneath it: four items on rows 3
  // to 6 give a border on 7 and LowRow 8.
  title.LowRow = row + 1;
}

[[noreturn]] void BarTooLong() {
  Beep();
  ClearScreen();
  WriteText("Menu bar longer than screen!  Cannot function!");
  EndProgram(1);
}

}  // namespace

MenuTable& Menus() {
  static MenuTable table;
  return table;
}

std::string MenuText(const std::string& padded) {
  const auto end = padded.find_last_not_of(' ');
  return end == std::string::npos ? "" : padded.substr(0, end + 1);
}

bool IsSeparator(const MenuItem& item) { return MenuText(item.Text) == "-"; }

// The access key is a position counted from 1 in the trimmed text: 2 in "Exit F10" gives x. A
// position outside the text gives 0, meaning no letter.
char AccessLetter(const std::string& padded, int accessKey) {
  const std::string text = MenuText(padded);
  if (accessKey < 1 || accessKey > static_cast<int>(text.size())) return 0;
  return text[static_cast<std::size_t>(accessKey - 1)];
}

void InitMenuBar() {
  MenuTable& table = Menus();
  for (int menu = 1; menu <= kMenuCount; ++menu) {
    table.Titles[menu] = MenuTitle{Padded("", kTitleTextLength)};
    for (int item = 1; item <= kMenuItemCount; ++item) {
      table.Items[menu][item] = MenuItem{Padded("", kItemTextLength)};
      table.Lines[menu][item] = 0;
    }
  }
  table.ColumnMap.fill(0);
  ResetMouse();
  // Primed means the next Alt press may start an activation.
  table.AltPrimed = true;
  table.Shortcuts.fill(MenuShortcut{});
  table.Colors = MenuColors{};
  table.PendingMenu = table.PendingItem = 0;
}

void ResetMenuBarState() {
  Menus() = MenuTable{};
  Activation() = MenuActivation{};
}

void SetMenuItem(int menu, int item, ItemState state, std::string_view text, int accessKey) {
  const std::size_t length = item == 0 ? kTitleTextLength : kItemTextLength;
  const std::string padded = Padded(text, length);
  // The position is capped at the length of the text as stored. Menu or item numbers out of range
  // are then ignored without an error.
  accessKey = std::min(accessKey, static_cast<int>(std::min(text.size(), length)));
  if (item < 0 || item > kMenuItemCount || !ValidMenu(menu)) return;
  MenuTable& table = Menus();
  if (item == 0) {
    if (state == ItemState::Marked) throw RuntimeError{error_code::kMenuTitleState};
    table.Titles[menu].Text = padded;
    table.Titles[menu].State = state;
    table.Titles[menu].AccessKey = accessKey;
    return;
  }
  MenuItem& entry = table.Items[menu][item];
  entry.Text = padded;
  entry.State = state;
  entry.AccessKey = accessKey;
}

void SetMenuShortcut(int menu, int item, Key key) {
  // An entry of (0, 0) would end the search for the entries behind it.
  if (!ValidMenu(menu) || !ValidItem(item)) return;
  // Removing first keeps each item to one entry, and it happens even when the new key cannot be
  // bound, which is how an item is unbound.
  RemoveMenuShortcut(menu, item);
  if (Bindable(key)) InsertFirstEntry(menu, item, key);
}

void RemoveMenuShortcut(int menu, int item) {
  const MenuShortcutTable& entries = Menus().Shortcuts;
  for (int index = 0; index < kShortcutCount; ++index) {
    const MenuShortcut& entry = entries[static_cast<std::size_t>(index)];
    if (entry.Menu == menu && entry.Item == item) {
      EraseEntry(index);
      return;
    }
    if (entry.Binding.IsNone()) return;
  }
}

void CheckMenuShortcut(Key pressed) {
  if (!Bindable(pressed)) return;
  MenuTable& table = Menus();
  for (const MenuShortcut& entry : table.Shortcuts) {
    if (entry.Binding.IsNone()) return;
    if (entry.Binding != pressed) continue;
    if (ValidMenu(entry.Menu) && ValidItem(entry.Item) &&
        IsEnabled(table.Items[entry.Menu][entry.Item].State)) {
      table.PendingMenu = entry.Menu;
      table.PendingItem = entry.Item;
    }
    // The first entry with the key decides. If its item is disabled nothing becomes pending, and
    // an older binding of the same key is not tried.
    return;
  }
}

void SetMenuColors(int normalForeground, int normalBackground, int accessForeground,
                   int disabledForeground, int highlightForeground, int highlightBackground,
                   int highlightAccessForeground) {
  Menus().Colors = MenuColors{normalForeground,         normalBackground,    accessForeground,
                              disabledForeground,       highlightForeground, highlightBackground,
                              highlightAccessForeground};
}

// Each title takes its text plus a blank on either side. "File" from column 2 fills 2 to 7, and
// "Report" then fills 8 to 15. ColumnMap records the owner of every such column for the mouse.
void LayoutMenuBar() {
  MenuTable& table = Menus();
  table.ColumnMap.fill(0);
  int column = 2;
  for (int menu = 1; menu <= kMenuCount; ++menu) {
    MenuTitle& title = table.Titles[menu];
    const int length = static_cast<int>(MenuText(title.Text).size());
    // A title with empty text is treated as absent and takes no columns.
    if (title.State == ItemState::Absent || length == 0) {
      ClearTitle(title);
      continue;
    }
    title.BarColumn = column;
    title.BarRight = column + length + 1;
    title.BoxLeft = column - 1;
    // This check must precede the loop below, which would otherwise write to the map past column
    // 80.
    if (title.BarRight > 80) BarTooLong();
    for (int c = title.BarColumn; c <= title.BarRight; ++c) table.ColumnMap[c] = menu;
    column += length + 2;
    LayoutItems(menu);
  }
}

void DrawMenuBar() {
  const MenuTable& table = Menus();
  const MenuColors& colors = table.Colors;
  SetCursor(1, 1);
  SetColors(colors.NormalForeground, colors.NormalBackground);
  WriteText(std::string(80, ' '));
  for (int menu = 1; menu <= kMenuCount; ++menu) {
    const MenuTitle& title = table.Titles[menu];
    if (title.State == ItemState::Absent || title.BarColumn < 1) continue;
    // The text starts one column in, after the title's leading blank. Access letters get no colour
    // of their own here; the activation adds and removes it.
    SetCursor(1, title.BarColumn + 1);
    SetColors(IsEnabled(title.State) ? colors.NormalForeground : colors.DisabledForeground,
              colors.NormalBackground);
    WriteText(MenuText(title.Text));
  }
}

MenuPoll PollMenu() {
  const Key key = ReadKey();
  CheckMenuShortcut(key);
  // A choice already pending ends the poll here, so no activation can start and overwrite it.
  if (MenuChoicePending()) return {key, true};
  CheckMenuActivation();
  return {key, MenuChoicePending()};
}

bool MenuChoicePending() {
  const MenuTable& table = Menus();
  return table.PendingMenu != 0 && table.PendingItem != 0;
}

MenuChoice TakeMenuChoice() {
  MenuTable& table = Menus();
  const MenuChoice taken{table.PendingMenu, table.PendingItem};
  table.PendingMenu = table.PendingItem = 0;
  return taken;
}

}  // namespace kx::inline toolkit
