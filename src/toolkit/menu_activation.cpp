// The modal activation of the menu bar: keyboard mode, mouse mode, highlighting, access
// letters, and pull-downs that put back what they covered.

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/cp437.h"
#include "platform/pc.h"
#include "toolkit/general.h"
#include "toolkit/menu.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"

namespace kx::inline toolkit {

namespace {

constexpr int kShadowAttribute = 8;
constexpr char kMark = static_cast<char>(175);
constexpr int kAltBit = 3;

// The pointer is hidden around every write of the activation.
struct PointerHidden {
  explicit PointerHidden(Screen& screen) : Shown(screen) { HidePointer(Shown); }
  ~PointerHidden() { ShowPointer(Shown); }
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;
  Screen& Shown;
};

MenuTitle& Title(Screen& screen, int menu) { return screen.Menus.Titles[menu]; }
MenuItem& Item(Screen& screen, int menu, int item) { return screen.Menus.Items[menu][item]; }
const MenuColors& Colors(Screen& screen) { return screen.Menus.Colors; }

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

void Put(Screen& screen, int row, int column, int foreground, int background,
         std::string_view text) {
  screen.Pc.SetCursor(row, column);
  screen.Pc.SetColors(foreground, background);
  screen.Pc.WriteText(text);
}

void PutAccessLetter(Screen& screen, int row, int column, const std::string& text, int accessKey,
                     int foreground, int background) {
  const char letter = AccessLetter(text, accessKey);
  if (letter != 0)
    Put(screen, row, column + accessKey, foreground, background, std::string(1, letter));
}

// A line of a box: its first character, the middle one repeated, its last one.
std::string BoxLine(std::string_view ends, std::size_t inner) {
  return ends[0] + std::string(inner, ends[1]) + ends[2];
}

// --- Drawing -------------------------------------------------------------------------------

void DrawTitle(Screen& screen, int menu, bool highlighted, bool withLetter) {
  const MenuTitle& title = Title(screen, menu);
  const MenuColors& c = Colors(screen);
  if (title.State == ItemState::Absent) return;
  PointerHidden hidden(screen);
  const std::string text = " " + MenuText(title.Text) + " ";
  if (highlighted) {
    Put(screen, 1, title.BarColumn, c.HighlightForeground, c.HighlightBackground, text);
    if (withLetter)
      PutAccessLetter(screen, 1, title.BarColumn, title.Text, title.AccessKey,
                      c.HighlightAccessForeground, c.HighlightBackground);
    return;
  }
  Put(screen, 1, title.BarColumn,
      title.State == ItemState::Disabled ? c.DisabledForeground : c.NormalForeground,
      c.NormalBackground, text);
  if (IsEnabled(title.State))
    PutAccessLetter(screen, 1, title.BarColumn, title.Text, title.AccessKey, c.AccessForeground,
                    c.NormalBackground);
}

void DrawItem(Screen& screen, int menu, int item, bool highlighted) {
  const MenuTitle& title = Title(screen, menu);
  const MenuItem& entry = Item(screen, menu, item);
  const MenuColors& c = Colors(screen);
  if (entry.State == ItemState::Absent || IsSeparator(entry)) return;
  PointerHidden hidden(screen);
  std::string text(1, entry.State == ItemState::Marked ? kMark : ' ');
  text += entry.Text.substr(0, static_cast<std::size_t>(title.ItemWidth)) + " ";
  const int foreground = highlighted                          ? c.HighlightForeground
                         : entry.State == ItemState::Disabled ? c.DisabledForeground
                                                              : c.NormalForeground;
  const int background = highlighted ? c.HighlightBackground : c.NormalBackground;
  Put(screen, entry.Row, title.BoxLeft + 1, foreground, background, text);
  if (IsEnabled(entry.State))
    PutAccessLetter(screen, entry.Row, title.BoxLeft + 1, entry.Text, entry.AccessKey,
                    highlighted ? c.HighlightAccessForeground : c.AccessForeground, background);
}

// The current title or item; nothing when no menu is current.
void DrawCurrent(Screen& screen, bool highlighted) {
  const MenuActivation& a = screen.Activation;
  if (a.CurrentMenu == 0) return;
  if (a.CurrentItem == 0)
    DrawTitle(screen, a.CurrentMenu, highlighted, !a.MouseMode);
  else
    DrawItem(screen, a.CurrentMenu, a.CurrentItem, highlighted);
}

void DrawAccessLetters(Screen& screen, bool shown) {
  const MenuColors& c = Colors(screen);
  PointerHidden hidden(screen);
  for (int menu = 1; menu <= kMenuCount; ++menu) {
    const MenuTitle& title = Title(screen, menu);
    if (title.State != ItemState::Enabled) continue;
    PutAccessLetter(screen, 1, title.BarColumn, title.Text, title.AccessKey,
                    shown ? c.AccessForeground : c.NormalForeground, c.NormalBackground);
  }
}

// --- Pull-downs ----------------------------------------------------------------------------

void SaveUnderPullDown(Screen& screen, int menu) {
  MenuActivation& a = screen.Activation;
  MenuTitle& title = Title(screen, menu);
  if (a.SavedFilled[menu]) return;
  // Widened so the mouse finds short items across a box as wide as the title row needs.
  if (title.BoxRight - title.BoxLeft < 15) title.BoxRight = title.BoxLeft + 15;
  // Kept on the screen, so a box far to the right is still put back when it closes.
  const int right = std::min(title.BoxRight + 2, 80);
  SaveScreenRect(screen, 1, title.BoxLeft, title.LowRow, right, a.Saved[menu]);
  a.SavedFilled[menu] = true;
}

void DrawPullDownItem(Screen& screen, int menu, int item, int width) {
  const MenuTitle& title = Title(screen, menu);
  const MenuItem& entry = Item(screen, menu, item);
  const MenuColors& c = Colors(screen);
  const auto inner = static_cast<std::size_t>(width + 2);
  if (IsSeparator(entry)) {
    Put(screen, entry.Row, title.BoxLeft, c.NormalForeground, c.NormalBackground,
        BoxLine("├─┤"_dos, inner));
    return;
  }
  std::string text = MenuText(entry.Text).substr(0, static_cast<std::size_t>(width));
  text.resize(static_cast<std::size_t>(width), ' ');
  Put(screen, entry.Row, title.BoxLeft, c.NormalForeground, c.NormalBackground,
      std::string("│"_dos) + (entry.State == ItemState::Marked ? kMark : ' '));
  screen.Pc.SetColors(
      entry.State == ItemState::Disabled ? c.DisabledForeground : c.NormalForeground,
      c.NormalBackground);
  screen.Pc.WriteText(text);
  screen.Pc.SetColors(c.NormalForeground, c.NormalBackground);
  screen.Pc.WriteText(" " + std::string("│"_dos));
  if (IsEnabled(entry.State))
    PutAccessLetter(screen, entry.Row, title.BoxLeft + 1, entry.Text, entry.AccessKey,
                    c.AccessForeground, c.NormalBackground);
}

void OpenPullDown(Screen& screen) {
  MenuActivation& a = screen.Activation;
  const int menu = a.CurrentMenu;
  if (menu == 0 || Title(screen, menu).State != ItemState::Enabled) return;
  PointerHidden hidden(screen);
  SaveUnderPullDown(screen, menu);
  a.PullDownShown = true;
  const MenuTitle& title = Title(screen, menu);
  const MenuColors& c = Colors(screen);
  const int width = title.ItemWidth == 0 ? 6 : title.ItemWidth;
  const auto inner = static_cast<std::size_t>(width + 2);
  DrawTitle(screen, menu, true, false);
  Put(screen, 2, title.BoxLeft, c.NormalForeground, c.NormalBackground, BoxLine("┌─┐"_dos, inner));
  int bottom = 3;
  for (int item = 1; item <= kMenuItemCount; ++item) {
    if (Item(screen, menu, item).State == ItemState::Absent) continue;
    DrawPullDownItem(screen, menu, item, width);
    bottom = Item(screen, menu, item).Row + 1;
  }
  Put(screen, bottom, title.BoxLeft, c.NormalForeground, c.NormalBackground,
      BoxLine("└─┘"_dos, inner));
  // The shadow darkens what lies there and keeps its characters.
  const int edge = title.BoxLeft + width + 4;
  SetRectAttribute(screen, 3, edge, bottom, edge + 1, kShadowAttribute);
  SetRectAttribute(screen, bottom + 1, title.BoxLeft + 2, bottom + 1, edge + 1, kShadowAttribute);
}

void ClosePullDown(Screen& screen) {
  MenuActivation& a = screen.Activation;
  if (!a.PullDownShown) return;
  PointerHidden hidden(screen);
  RestoreScreenRect(screen, 1, Title(screen, a.CurrentMenu).BoxLeft, a.Saved[a.CurrentMenu]);
  a.PullDownShown = false;
}

// --- Moving --------------------------------------------------------------------------------

int RingMenu(Screen& screen, int from, int step) {
  for (int i = 1; i <= kMenuCount; ++i) {
    const int menu = ((from - 1 + step * i) % kMenuCount + kMenuCount) % kMenuCount + 1;
    if (Title(screen, menu).State == ItemState::Enabled) return menu;
  }
  return from;
}

bool Selectable(Screen& screen, int menu, int item) {
  return Item(screen, menu, item).State != ItemState::Absent &&
         !IsSeparator(Item(screen, menu, item));
}

int RingItem(Screen& screen, int menu, int from, int step) {
  for (int i = 1; i <= kMenuItemCount; ++i) {
    const int item = ((from - 1 + step * i) % kMenuItemCount + kMenuItemCount) % kMenuItemCount + 1;
    if (Selectable(screen, menu, item)) return item;
  }
  return from;
}

void Choose(Screen& screen) {
  MenuActivation& a = screen.Activation;
  ClosePullDown(screen);
  screen.Menus.PendingMenu = a.CurrentMenu;
  screen.Menus.PendingItem = a.CurrentItem;
  a.Done = true;
}

void Leave(Screen& screen) {
  MenuActivation& a = screen.Activation;
  ClosePullDown(screen);
  screen.Menus.PendingMenu = screen.Menus.PendingItem = 0;
  a.Done = true;
}

void Down(Screen& screen) {
  MenuActivation& a = screen.Activation;
  if (a.CurrentMenu == 0 || Title(screen, a.CurrentMenu).State != ItemState::Enabled) return;
  if (a.CurrentItem == 0) {
    DrawAccessLetters(screen, false);
    OpenPullDown(screen);
  }
  a.CurrentItem = RingItem(screen, a.CurrentMenu, a.CurrentItem, 1);
}

void Sideways(Screen& screen, int step) {
  MenuActivation& a = screen.Activation;
  if (a.CurrentItem == 0) {
    a.CurrentMenu = RingMenu(screen, a.CurrentMenu, step);
    return;
  }
  ClosePullDown(screen);
  a.CurrentMenu = RingMenu(screen, a.CurrentMenu, step);
  a.CurrentItem = 0;
  Down(screen);
}

void SearchMenus(Screen& screen, char letter) {
  MenuActivation& a = screen.Activation;
  const int start = a.CurrentMenu == 0 ? 1 : a.CurrentMenu;
  for (int i = 0; i < kMenuCount; ++i) {
    const int menu = (start - 1 + i) % kMenuCount + 1;
    const MenuTitle& title = Title(screen, menu);
    if (title.State == ItemState::Enabled &&
        Upper(AccessLetter(title.Text, title.AccessKey)) == letter) {
      a.CurrentMenu = menu;
      Down(screen);
      return;
    }
  }
}

// The first item from the current one on whose letter matches and that has the given state
// (enabled: above 0), or 0.
int FindItemByLetter(Screen& screen, char letter, bool enabled) {
  const MenuActivation& a = screen.Activation;
  for (int i = 0; i < kMenuItemCount; ++i) {
    const int item = (a.CurrentItem - 1 + i) % kMenuItemCount + 1;
    const MenuItem& entry = Item(screen, a.CurrentMenu, item);
    const bool state = enabled ? IsEnabled(entry.State) : entry.State == ItemState::Disabled;
    if (state && !IsSeparator(entry) && Upper(AccessLetter(entry.Text, entry.AccessKey)) == letter)
      return item;
  }
  return 0;
}

void SearchItems(Screen& screen, char letter) {
  MenuActivation& a = screen.Activation;
  if (const int item = FindItemByLetter(screen, letter, true); item != 0) {
    a.CurrentItem = item;
    Choose(screen);
  } else if (const int disabled = FindItemByLetter(screen, letter, false); disabled != 0) {
    a.CurrentItem = disabled;
    screen.Pc.Beep();
  }
}

// --- Events -------------------------------------------------------------------------------

bool ReadLeftButton(Screen& screen) {
  MenuActivation& a = screen.Activation;
  const PointerReading p = ReadPointer(screen);
  a.PointerRow = p.Row;
  a.PointerColumn = p.Column;
  a.PointerLeft = p.Left;
  return p.Left;
}

void EnterMouseMode(Screen& screen);

// What the activation acts on: a key of its own, a letter to search for, any other key (which
// only ends the wait), Alt let go after a tap, or the left button.
struct ActivationEvent {
  enum class Kind { Enter, Escape, Up, Down, Left, Right, Letter, OtherKey, AltReleased, Mouse };
  Kind What;
  char Letter = 0;  // of Letter
};
using EventKind = ActivationEvent::Kind;

std::optional<ActivationEvent> Translate(Key key) {
  if (key.IsNone() || key == keys::kSpace) return std::nullopt;
  if (key == keys::kEscape) return ActivationEvent{EventKind::Escape};
  if (key == keys::kEnter) return ActivationEvent{EventKind::Enter};
  if (key == keys::kUp) return ActivationEvent{EventKind::Up};
  if (key == keys::kDown) return ActivationEvent{EventKind::Down};
  if (key == keys::kLeft) return ActivationEvent{EventKind::Left};
  if (key == keys::kRight) return ActivationEvent{EventKind::Right};
  if (key.IsExtended()) {
    // Alt may be let go before its keystroke is read; the keystroke still says Alt.
    const char letter = AltKeyLetter(key);
    if (letter == 0) return ActivationEvent{EventKind::OtherKey};
    return ActivationEvent{EventKind::Letter, letter};
  }
  return ActivationEvent{EventKind::Letter, Upper(static_cast<char>(key.Byte()))};
}

// Waits, polling, for the next event: a key, an Alt tap released, or the left button.
ActivationEvent ReadEvent(Screen& screen) {
  MenuActivation& a = screen.Activation;
  for (;;) {
    const Key key = ReadKey(screen);
    const bool alt = TestShiftKey(screen, kAltBit) != 0;
    std::optional<ActivationEvent> event;
    if (alt) {
      if (key.IsNone()) {
        if (a.AltWasUp) a.AltTapped = true;
      } else {
        a.AltTapped = false;
        if (const char letter = AltKeyLetter(key); letter != 0)
          event = ActivationEvent{EventKind::Letter, letter};
      }
      a.AltWasUp = false;
    } else if (a.AltTapped) {
      event = ActivationEvent{EventKind::AltReleased};
      a.AltTapped = false;
    } else {
      a.AltWasUp = true;
      event = Translate(key);
    }
    if (ReadLeftButton(screen)) event = ActivationEvent{EventKind::Mouse};
    if (event) return *event;
  }
}

void ActOnTitle(Screen& screen, const ActivationEvent& event) {
  MenuActivation& a = screen.Activation;
  switch (event.What) {
    case EventKind::Enter:
      if (a.CurrentMenu != 0 && Title(screen, a.CurrentMenu).State == ItemState::Disabled)
        screen.Pc.Beep();
      else
        Down(screen);
      return;
    case EventKind::Down:
      Down(screen);
      return;
    case EventKind::Left:
      Sideways(screen, -1);
      return;
    case EventKind::Right:
      Sideways(screen, 1);
      return;
    case EventKind::Escape:
    case EventKind::AltReleased:
      Leave(screen);
      return;
    case EventKind::Mouse:
      a.CurrentItem = 0;
      DrawAccessLetters(screen, false);
      EnterMouseMode(screen);
      return;
    case EventKind::Letter:
      SearchMenus(screen, event.Letter);
      return;
    case EventKind::Up:
    case EventKind::OtherKey:
      return;
  }
}

void ActInPullDown(Screen& screen, const ActivationEvent& event) {
  MenuActivation& a = screen.Activation;
  switch (event.What) {
    case EventKind::Enter:
      if (!IsEnabled(Item(screen, a.CurrentMenu, a.CurrentItem).State))
        screen.Pc.Beep();
      else
        Choose(screen);
      return;
    case EventKind::Down:
      a.CurrentItem = RingItem(screen, a.CurrentMenu, a.CurrentItem, 1);
      return;
    case EventKind::Up:
      a.CurrentItem = RingItem(screen, a.CurrentMenu, a.CurrentItem, -1);
      return;
    case EventKind::Left:
      Sideways(screen, -1);
      return;
    case EventKind::Right:
      Sideways(screen, 1);
      return;
    case EventKind::Escape:
      Leave(screen);
      return;
    case EventKind::AltReleased:
      ClosePullDown(screen);
      a.CurrentItem = 0;
      DrawAccessLetters(screen, true);
      return;
    case EventKind::Mouse:
      a.CurrentItem = 0;
      EnterMouseMode(screen);
      return;
    case EventKind::Letter:
      SearchItems(screen, event.Letter);
      return;
    case EventKind::OtherKey:
      return;
  }
}

// --- Mouse mode ----------------------------------------------------------------------------

void PointerOnBar(Screen& screen, const PointerReading& p) {
  MenuActivation& a = screen.Activation;
  int menu = p.Column >= 1 && p.Column <= 80 ? screen.Menus.ColumnMap[p.Column] : 0;
  if (menu != 0 && Title(screen, menu).State != ItemState::Enabled) menu = 0;
  if (menu == a.CurrentMenu) {
    // Back on its own title the item lets go, so a release there chooses nothing.
    if (a.CurrentItem != 0 && a.PullDownShown) {
      DrawItem(screen, a.CurrentMenu, a.CurrentItem, false);
      a.CurrentItem = 0;
      DrawTitle(screen, a.CurrentMenu, true, false);
    }
    return;
  }
  ClosePullDown(screen);
  a.CurrentMenu = menu;
  a.CurrentItem = 0;
  OpenPullDown(screen);
}

int ItemUnderPointer(Screen& screen, const PointerReading& p) {
  const MenuActivation& a = screen.Activation;
  const MenuTitle& title = Title(screen, a.CurrentMenu);
  const int line = p.Row - 2;
  if (p.Column < title.BoxLeft || p.Column > title.BoxRight || p.Row > title.LowRow || line < 1 ||
      line > kMenuItemCount)
    return 0;
  return screen.Menus.Lines[a.CurrentMenu][line];
}

void PointerElsewhere(Screen& screen, const PointerReading& p) {
  MenuActivation& a = screen.Activation;
  if (!a.PullDownShown) return;
  const int item = ItemUnderPointer(screen, p);
  if (item == a.CurrentItem) return;
  if (a.CurrentItem != 0) DrawItem(screen, a.CurrentMenu, a.CurrentItem, false);
  a.CurrentItem = item;
  if (item == 0)
    DrawTitle(screen, a.CurrentMenu, true, false);
  else
    DrawItem(screen, a.CurrentMenu, item, true);
}

void ButtonReleased(Screen& screen, const PointerReading& p) {
  MenuActivation& a = screen.Activation;
  if (a.CurrentMenu == 0) {
    Leave(screen);
  } else if (a.CurrentItem == 0) {
    // A click on a title leaves its pull-down open for the keyboard.
    if (p.Row == 1)
      Down(screen);
    else
      Leave(screen);
  } else if (Item(screen, a.CurrentMenu, a.CurrentItem).State == ItemState::Disabled) {
    screen.Pc.Beep();
  } else if (IsSeparator(Item(screen, a.CurrentMenu, a.CurrentItem))) {
    Leave(screen);
  } else {
    Choose(screen);
  }
}

// One reading of the pointer in mouse mode.
void MouseStep(Screen& screen) {
  MenuActivation& a = screen.Activation;
  if (a.PointerLeft) {
    const PointerReading p{a.PointerRow, a.PointerColumn, true, false};
    if (p.Row == 1)
      PointerOnBar(screen, p);
    else
      PointerElsewhere(screen, p);
    return;
  }
  a.MouseMode = false;
  ButtonReleased(screen, {a.PointerRow, a.PointerColumn, false, false});
  if (!a.PullDownShown) DrawAccessLetters(screen, true);
}

// The press that started mouse mode is acted on before the pointer is read again, so a
// quick click is not lost.
void EnterMouseMode(Screen& screen) {
  screen.Activation.MouseMode = true;
  MouseStep(screen);
}

void KeyboardStep(Screen& screen) {
  MenuActivation& a = screen.Activation;
  DrawCurrent(screen, true);
  const ActivationEvent event = ReadEvent(screen);
  DrawCurrent(screen, false);
  if (a.CurrentItem == 0)
    ActOnTitle(screen, event);
  else
    ActInPullDown(screen, event);
}

// A keyboard activation begins on menu 1, or on the first enabled menu when 1 is not.
int FirstMenu(Screen& screen) {
  if (Title(screen, 1).State == ItemState::Enabled) return 1;
  const int menu = RingMenu(screen, 1, 1);
  return Title(screen, menu).State == ItemState::Enabled ? menu : 0;
}

}  // namespace

void CheckMenuActivation(Screen& screen) {
  MenuTable& table = screen.Menus;
  if (TestShiftKey(screen, kAltBit) != 0) {
    if (table.AltPrimed) {
      RunMenuBar(screen);
      table.AltPrimed = false;
    }
  } else {
    table.AltPrimed = true;
  }
  const PointerReading p = ReadPointer(screen);
  if (p.Row == 1 && p.Left) RunMenuBar(screen);
}

void RunMenuBar(Screen& screen) {
  MenuActivation& a = screen.Activation;
  a = MenuActivation{};
  if (ReadLeftButton(screen)) {
    EnterMouseMode(screen);
  } else {
    a.CurrentMenu = FirstMenu(screen);
    DrawAccessLetters(screen, true);
  }
  while (!a.Done) {
    if (a.MouseMode) {
      ReadLeftButton(screen);
      MouseStep(screen);
    } else {
      KeyboardStep(screen);
    }
  }
  DrawAccessLetters(screen, false);
}

}  // namespace kx::inline toolkit
