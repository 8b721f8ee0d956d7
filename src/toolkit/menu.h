#pragma once
// The menu bar on row 1: menus, items, shortcuts, colours, and the poll that turns keys,
// shortcuts and activations into a pending (menu, item) choice.

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/key.h"
#include "toolkit/menu_tables.h"

namespace kx::inline toolkit {

void InitMenuBar();
// Item 0 is the menu's title. A title cannot be marked: that raises run-time error 3000.
void SetMenuItem(int menu, int item, ItemState state, std::string_view text, int accessKey);
// Binds the key to the item, in place of the item's earlier key; no key unbinds it.
void SetMenuShortcut(int menu, int item, Key key);
void RemoveMenuShortcut(int menu, int item);
void SetMenuColors(int normalForeground, int normalBackground, int accessForeground,
                   int disabledForeground, int highlightForeground, int highlightBackground,
                   int highlightAccessForeground);
// Ends the program when the titles do not fit on row 1.
void LayoutMenuBar();
void DrawMenuBar();
// One poll of the bar: the key read, and whether a choice is pending afterwards (by the key's
// shortcut or by an activation the poll started and ran).
struct MenuPoll {
  Key Read;
  bool ChoicePending = false;
};
MenuPoll PollMenu();
// A (menu, item) chosen on the bar, by shortcut or in an activation; {0, 0} for none.
struct MenuChoice {
  int Menu = 0;
  int Item = 0;
  friend bool operator==(const MenuChoice&, const MenuChoice&) = default;
};
// True while a choice waits to be taken.
bool MenuChoicePending();
// Takes the pending choice; none is pending afterwards.
MenuChoice TakeMenuChoice();
void CheckMenuShortcut(Key key);
// Starts an activation on an Alt press or a left-button press on row 1.
void CheckMenuActivation();
// The modal activation; ends with a pending choice or with none.
void RunMenuBar();

}  // namespace kx::inline toolkit

namespace kx::inline toolkit {
// Back to the state at program start (tests start each case from it).
void ResetMenuBarState();
}  // namespace kx::inline toolkit
