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

namespace kx::inline toolkit {

namespace {

// As a text attribute this is dark grey on black.
constexpr int kShadowAttribute = 8;
constexpr char kMark = static_cast<char>(175);
constexpr int kAltBit = 3;

// The pointer is hidden around every write of the activation.
struct PointerHidden {
  PointerHidden() { HidePointer(); }
  ~PointerHidden() { ShowPointer(); }
  // A copy would show the pointer a second time for a single hide. Guards do nest, as when
  // OpenPullDown calls DrawTitle.
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;
};

MenuTitle& Title(int menu) { return Menus().Titles[menu]; }
MenuItem& Item(int menu, int item) { return Menus().Items[menu][item]; }
const MenuColors& Colors() { return Menus().Colors; }

// The cast matters because toupper is undefined for negative values, which characters above 127
// can be where char is signed.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

void Put(int row, int column, int foreground, int background, std::string_view text) {
  SetCursor(row, column);
  SetColors(foreground, background);
  WriteText(text);
}

// The column is the one just before the text, so adding the position, counted from 1, hits the
// letter. In a box with BoxLeft 1, "Exit F10" is passed column 2 and its x, at position 2, lands
// on column 4.
void PutAccessLetter(int row, int column, const std::string& text, int accessKey, int foreground,
                     int background) {
  const char letter = AccessLetter(text, accessKey);
  if (letter != 0) Put(row, column + accessKey, foreground, background, std::string(1, letter));
}

// A line of a box: its first character, the middle one repeated, its last one.
std::string BoxLine(std::string_view ends, std::size_t inner) {
  return ends[0] + std::string(inner, ends[1]) + ends[2];
}

// --- Drawing -------------------------------------------------------------------------------

void DrawTitle(int menu, bool highlighted, bool withLetter) {
  const MenuTitle& title = Title(menu);
  const MenuColors& c = Colors();
  if (title.State == ItemState::Absent) return;
  PointerHidden hidden;
  const std::string text = " " + MenuText(title.Text) + " ";
  if (highlighted) {
    Put(1, title.BarColumn, c.HighlightForeground, c.HighlightBackground, text);
    // Only the highlighted form obeys withLetter; an enabled title drawn normally gets its access
    // letter either way.
    if (withLetter)
      PutAccessLetter(1, title.BarColumn, title.Text, title.AccessKey, c.HighlightAccessForeground,
                      c.HighlightBackground);
    return;
  }
  Put(1, title.BarColumn,
      title.State == ItemState::Disabled ? c.DisabledForeground : c.NormalForeground,
      c.NormalBackground, text);
  if (IsEnabled(title.State))
    PutAccessLetter(1, title.BarColumn, title.Text, title.AccessKey, c.AccessForeground,
                    c.NormalBackground);
}

// Repaints the inside of an item's row, from mark to trailing blank, and leaves the borders alone.
// Separators and absent items are skipped, so making one current shows no highlight. A disabled
// item can be highlighted but gets no access letter.
void DrawItem(int menu, int item, bool highlighted) {
  const MenuTitle& title = Title(menu);
  const MenuItem& entry = Item(menu, item);
  const MenuColors& c = Colors();
  if (entry.State == ItemState::Absent || IsSeparator(entry)) return;
  PointerHidden hidden;
  std::string text(1, entry.State == ItemState::Marked ? kMark : ' ');
  text += entry.Text.substr(0, static_cast<std::size_t>(title.ItemWidth)) + " ";
  const int foreground = highlighted                          ? c.HighlightForeground
                         : entry.State == ItemState::Disabled ? c.DisabledForeground
                                                              : c.NormalForeground;
  const int background = highlighted ? c.HighlightBackground : c.NormalBackground;
  Put(entry.Row, title.BoxLeft + 1, foreground, background, text);
  if (IsEnabled(entry.State))
    PutAccessLetter(entry.Row, title.BoxLeft + 1, entry.Text, entry.AccessKey,
                    highlighted ? c.HighlightAccessForeground : c.AccessForeground, background);
}

// The current title or item; nothing when no menu is current.
void DrawCurrent(bool highlighted) {
  const MenuActivation& a = Activation();
  if (a.CurrentMenu == 0) return;
  if (a.CurrentItem == 0)
    DrawTitle(a.CurrentMenu, highlighted, !a.MouseMode);
  else
    DrawItem(a.CurrentMenu, a.CurrentItem, highlighted);
}

// Hiding a letter means writing it again in the normal colour. Titles that are not enabled are
// passed over, since their letters are not marked.
void DrawAccessLetters(bool shown) {
  const MenuColors& c = Colors();
  PointerHidden hidden;
  for (int menu = 1; menu <= kMenuCount; ++menu) {
    const MenuTitle& title = Title(menu);
    if (title.State != ItemState::Enabled) continue;
    PutAccessLetter(1, title.BarColumn, title.Text, title.AccessKey,
                    shown ? c.AccessForeground : c.NormalForeground, c.NormalBackground);
  }
}

// --- Pull-downs ----------------------------------------------------------------------------

void SaveUnderPullDown(int menu) {
  MenuActivation& a = Activation();
  MenuTitle& title = Title(menu);
  // One picture per menu serves the whole activation. After a click on a title, Down opens a
  // pull-down that is already on the screen; saving again would capture the box itself, and
  // closing could no longer remove it.
  if (a.SavedFilled[menu]) return;
  // Widened so the mouse finds short items across a box as wide as the title row needs.
  if (title.BoxRight - title.BoxLeft < 15) title.BoxRight = title.BoxLeft + 15;
  // Kept on the screen, so a box far to the right is still put back when it closes.
  const int right = std::min(title.BoxRight + 2, 80);
  // The rectangle starts at row 1, so putting it back also takes the highlight off the title.
  SaveScreenRect(1, title.BoxLeft, title.LowRow, right, a.Saved[menu]);
  a.SavedFilled[menu] = true;
}

// Paints a whole row including borders, in pieces because only the text takes the disabled colour.
// Every row is width + 4 columns: two borders, the mark, the text and a blank. A separator reaches
// the same width with width + 2 line characters between its ends.
void DrawPullDownItem(int menu, int item, int width) {
  const MenuTitle& title = Title(menu);
  const MenuItem& entry = Item(menu, item);
  const MenuColors& c = Colors();
  const auto inner = static_cast<std::size_t>(width + 2);
  if (IsSeparator(entry)) {
    Put(entry.Row, title.BoxLeft, c.NormalForeground, c.NormalBackground,
        BoxLine("├─┤"_dos, inner));
    return;
  }
  std::string text = MenuText(entry.Text).substr(0, static_cast<std::size_t>(width));
  text.resize(static_cast<std::size_t>(width), ' ');
  Put(entry.Row, title.BoxLeft, c.NormalForeground, c.NormalBackground,
      std::string("│"_dos) + (entry.State == ItemState::Marked ? kMark : ' '));
  SetColors(entry.State == ItemState::Disabled ? c.DisabledForeground : c.NormalForeground,
            c.NormalBackground);
  WriteText(text);
  SetColors(c.NormalForeground, c.NormalBackground);
  WriteText(" " + std::string("│"_dos));
  if (IsEnabled(entry.State))
    PutAccessLetter(entry.Row, title.BoxLeft + 1, entry.Text, entry.AccessKey, c.AccessForeground,
                    c.NormalBackground);
}

void OpenPullDown() {
  MenuActivation& a = Activation();
  const int menu = a.CurrentMenu;
  if (menu == 0 || Title(menu).State != ItemState::Enabled) return;
  PointerHidden hidden;
  // The save must come before the title is highlighted and the box is drawn, or both would become
  // part of the picture that closing puts back.
  SaveUnderPullDown(menu);
  a.PullDownShown = true;
  const MenuTitle& title = Title(menu);
  const MenuColors& c = Colors();
  const int width = title.ItemWidth == 0 ? 6 : title.ItemWidth;
  const auto inner = static_cast<std::size_t>(width + 2);
  DrawTitle(menu, true, false);
  Put(2, title.BoxLeft, c.NormalForeground, c.NormalBackground, BoxLine("┌─┐"_dos, inner));
  int bottom = 3;
  for (int item = 1; item <= kMenuItemCount; ++item) {
    if (Item(menu, item).State == ItemState::Absent) continue;
    DrawPullDownItem(menu, item, width);
    // The bottom border follows the last item drawn, whatever items are absent above it.
    bottom = Item(menu, item).Row + 1;
  }
  Put(bottom, title.BoxLeft, c.NormalForeground, c.NormalBackground, BoxLine("└─┘"_dos, inner));
  // The shadow darkens what lies there and keeps its characters.
  const int edge = title.BoxLeft + width + 4;
  SetRectAttribute(3, edge, bottom, edge + 1, kShadowAttribute);
  SetRectAttribute(bottom + 1, title.BoxLeft + 2, bottom + 1, edge + 1, kShadowAttribute);
}

// The picture is looked up by CurrentMenu, so this must run before CurrentMenu changes, as
// Sideways and PointerOnBar take care to do. With no pull-down shown it does nothing.
void ClosePullDown() {
  MenuActivation& a = Activation();
  if (!a.PullDownShown) return;
  PointerHidden hidden;
  RestoreScreenRect(1, Title(a.CurrentMenu).BoxLeft, a.Saved[a.CurrentMenu]);
  a.PullDownShown = false;
}

// --- Moving --------------------------------------------------------------------------------

int RingMenu(int from, int step) {
  for (int i = 1; i <= kMenuCount; ++i) {
    // The second remainder keeps steps to the left in range: from menu 1 with step -1 the first
    // gives -1, adding kMenuCount makes it kMenuCount - 1, and the result is the last menu. From 0
    // with step 1 the search begins at menu 1.
    const int menu = ((from - 1 + step * i) % kMenuCount + kMenuCount) % kMenuCount + 1;
    if (Title(menu).State == ItemState::Enabled) return menu;
  }
  // With no menu enabled the caller gets its own value back, so it may have to check the state, as
  // FirstMenu does.
  return from;
}

// Disabled items count as selectable: the arrows stop on them, and Enter answers with a beep.
bool Selectable(int menu, int item) {
  return Item(menu, item).State != ItemState::Absent && !IsSeparator(Item(menu, item));
}

// Works like RingMenu; from 0 with step 1 it finds the first selectable item, which is how Down
// enters a freshly opened box.
int RingItem(int menu, int from, int step) {
  for (int i = 1; i <= kMenuItemCount; ++i) {
    const int item = ((from - 1 + step * i) % kMenuItemCount + kMenuItemCount) % kMenuItemCount + 1;
    if (Selectable(menu, item)) return item;
  }
  return from;
}

// Hands the current pair to the table, where PollMenu finds it once the loop in RunMenuBar has
// seen Done.
void Choose() {
  MenuActivation& a = Activation();
  ClosePullDown();
  Menus().PendingMenu = a.CurrentMenu;
  Menus().PendingItem = a.CurrentItem;
  a.Done = true;
}

// Ends the activation with the pending pair at zero, so the poll reports no choice.
void Leave() {
  MenuActivation& a = Activation();
  ClosePullDown();
  Menus().PendingMenu = Menus().PendingItem = 0;
  a.Done = true;
}

void Down() {
  MenuActivation& a = Activation();
  if (a.CurrentMenu == 0 || Title(a.CurrentMenu).State != ItemState::Enabled) return;
  if (a.CurrentItem == 0) {
    // The letters are returned to the normal colour before the pull-down opens, because opening
    // saves row 1 and closing would bring them back as they were.
    DrawAccessLetters(false);
    OpenPullDown();
  }
  a.CurrentItem = RingItem(a.CurrentMenu, a.CurrentItem, 1);
}

void Sideways(int step) {
  MenuActivation& a = Activation();
  // On a title only the current menu changes; the next KeyboardStep paints the highlight.
  if (a.CurrentItem == 0) {
    a.CurrentMenu = RingMenu(a.CurrentMenu, step);
    return;
  }
  ClosePullDown();
  a.CurrentMenu = RingMenu(a.CurrentMenu, step);
  // Item 0 makes Down open the new menu's box instead of stepping within it.
  a.CurrentItem = 0;
  Down();
}

// The search starts at the current menu and goes once round, so of two menus with the same letter
// the nearer one to the right opens. Without a match nothing changes. The letter must be upper
// case, as both Translate and AltKeyLetter deliver it.
void SearchMenus(char letter) {
  MenuActivation& a = Activation();
  const int start = a.CurrentMenu == 0 ? 1 : a.CurrentMenu;
  for (int i = 0; i < kMenuCount; ++i) {
    const int menu = (start - 1 + i) % kMenuCount + 1;
    const MenuTitle& title = Title(menu);
    if (title.State == ItemState::Enabled &&
        Upper(AccessLetter(title.Text, title.AccessKey)) == letter) {
      a.CurrentMenu = menu;
      Down();
      return;
    }
  }
}

// The first item from the current one on whose letter matches and that has the given state
// (enabled: above 0), or 0.
int FindItemByLetter(char letter, bool enabled) {
  const MenuActivation& a = Activation();
  // The current item is tried first, then those after it, wrapping round. This needs a current
  // item of at least 1, which holds because letters are searched among items only when one is
  // current.
  for (int i = 0; i < kMenuItemCount; ++i) {
    const int item = (a.CurrentItem - 1 + i) % kMenuItemCount + 1;
    const MenuItem& entry = Item(a.CurrentMenu, item);
    const bool state = enabled ? IsEnabled(entry.State) : entry.State == ItemState::Disabled;
    if (state && !IsSeparator(entry) && Upper(AccessLetter(entry.Text, entry.AccessKey)) == letter)
      return item;
  }
  return 0;
}

void SearchItems(char letter) {
  MenuActivation& a = Activation();
  // Enabled items are searched completely before disabled ones, so a disabled item never hides an
  // enabled one with the same letter. A disabled match only becomes current, with a beep, and the
  // pull-down stays open.
  if (const int item = FindItemByLetter(letter, true); item != 0) {
    a.CurrentItem = item;
    Choose();
  } else if (const int disabled = FindItemByLetter(letter, false); disabled != 0) {
    a.CurrentItem = disabled;
    Beep();
  }
}

// --- Events -------------------------------------------------------------------------------

bool ReadLeftButton() {
  MenuActivation& a = Activation();
  const PointerReading p = ReadPointer();
  a.PointerRow = p.Row;
  a.PointerColumn = p.Column;
  a.PointerLeft = p.Left;
  return p.Left;
}

void EnterMouseMode();

// What the activation acts on: a key of its own, a letter to search for, any other key (which
// only ends the wait), Alt let go after a tap, or the left button.
struct ActivationEvent {
  enum class Kind { Enter, Escape, Up, Down, Left, Right, Letter, OtherKey, AltReleased, Mouse };
  Kind What;
  char Letter = 0;  // of Letter
};
using EventKind = ActivationEvent::Kind;

std::optional<ActivationEvent> Translate(Key key) {
  // The space bar is treated like no key, so the wait simply goes on.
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
  // Other characters all become letters in upper case, so f and F find the same title.
  return ActivationEvent{EventKind::Letter, Upper(static_cast<char>(key.Byte()))};
}

// Waits, polling, for the next event: a key, an Alt tap released, or the left button.
ActivationEvent ReadEvent() {
  MenuActivation& a = Activation();
  for (;;) {
    const Key key = ReadKey();
    const bool alt = TestShiftKey(kAltBit) != 0;
    std::optional<ActivationEvent> event;
    if (alt) {
      if (key.IsNone()) {
        // Alt counts as tapped only if an earlier reading found it up and no key has arrived with
        // it; the event follows when it is let go.
        if (a.AltWasUp) a.AltTapped = true;
      } else {
        // Any key struck while Alt is held cancels the tap, so letting go after Alt+F does not
        // also close the menu.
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
    // The button is read on every pass and replaces a key event found in the same pass.
    if (ReadLeftButton()) event = ActivationEvent{EventKind::Mouse};
    if (event) return *event;
  }
}

void ActOnTitle(const ActivationEvent& event) {
  MenuActivation& a = Activation();
  switch (event.What) {
    case EventKind::Enter:
      if (a.CurrentMenu != 0 && Title(a.CurrentMenu).State == ItemState::Disabled)
        Beep();
      else
        Down();
      return;
    case EventKind::Down:
      Down();
      return;
    case EventKind::Left:
      Sideways(-1);
      return;
    case EventKind::Right:
      Sideways(1);
      return;
    case EventKind::Escape:
    case EventKind::AltReleased:
      Leave();
      return;
    case EventKind::Mouse:
      a.CurrentItem = 0;
      // As in Down, the letters must be plain before a pull-down can save row 1.
      DrawAccessLetters(false);
      EnterMouseMode();
      return;
    case EventKind::Letter:
      SearchMenus(event.Letter);
      return;
    // Neither does anything on a title, but returning lets KeyboardStep highlight it again.
    case EventKind::Up:
    case EventKind::OtherKey:
      return;
  }
}

void ActInPullDown(const ActivationEvent& event) {
  MenuActivation& a = Activation();
  switch (event.What) {
    case EventKind::Enter:
      if (!IsEnabled(Item(a.CurrentMenu, a.CurrentItem).State))
        Beep();
      else
        Choose();
      return;
    case EventKind::Down:
      a.CurrentItem = RingItem(a.CurrentMenu, a.CurrentItem, 1);
      return;
    case EventKind::Up:
      a.CurrentItem = RingItem(a.CurrentMenu, a.CurrentItem, -1);
      return;
    case EventKind::Left:
      Sideways(-1);
      return;
    case EventKind::Right:
      Sideways(1);
      return;
    case EventKind::Escape:
      Leave();
      return;
    // An Alt tap goes back one level, to the title with its letters shown, whereas Escape leaves
    // the bar altogether.
    case EventKind::AltReleased:
      ClosePullDown();
      a.CurrentItem = 0;
      DrawAccessLetters(true);
      return;
    case EventKind::Mouse:
      // The pull-down stays open with no item current until MouseStep works out what lies under
      // the pointer.
      a.CurrentItem = 0;
      EnterMouseMode();
      return;
    case EventKind::Letter:
      SearchItems(event.Letter);
      return;
    case EventKind::OtherKey:
      return;
  }
}

// --- Mouse mode ----------------------------------------------------------------------------

void PointerOnBar(const PointerReading& p) {
  MenuActivation& a = Activation();
  int menu = p.Column >= 1 && p.Column <= 80 ? Menus().ColumnMap[p.Column] : 0;
  // A disabled title acts like the empty part of the bar: an open pull-down closes and none
  // replaces it.
  if (menu != 0 && Title(menu).State != ItemState::Enabled) menu = 0;
  if (menu == a.CurrentMenu) {
    // Back on its own title the item lets go, so a release there chooses nothing.
    if (a.CurrentItem != 0 && a.PullDownShown) {
      DrawItem(a.CurrentMenu, a.CurrentItem, false);
      a.CurrentItem = 0;
      DrawTitle(a.CurrentMenu, true, false);
    }
    return;
  }
  // Sliding from column 3 on "File" to column 10 on "Report" closes the first box while its menu
  // is still current, then opens the second. With menu 0 the call to OpenPullDown does nothing.
  ClosePullDown();
  a.CurrentMenu = menu;
  a.CurrentItem = 0;
  OpenPullDown();
}

int ItemUnderPointer(const PointerReading& p) {
  const MenuActivation& a = Activation();
  const MenuTitle& title = Title(a.CurrentMenu);
  const int line = p.Row - 2;
  if (p.Column < title.BoxLeft || p.Column > title.BoxRight || p.Row > title.LowRow || line < 1 ||
      line > kMenuItemCount)
    return 0;
  return Menus().Lines[a.CurrentMenu][line];
}

void PointerElsewhere(const PointerReading& p) {
  MenuActivation& a = Activation();
  if (!a.PullDownShown) return;
  const int item = ItemUnderPointer(p);
  // Nothing is repainted while the pointer stays on the same item, though this runs on every poll.
  if (item == a.CurrentItem) return;
  if (a.CurrentItem != 0) DrawItem(a.CurrentMenu, a.CurrentItem, false);
  a.CurrentItem = item;
  if (item == 0)
    DrawTitle(a.CurrentMenu, true, false);
  else
    DrawItem(a.CurrentMenu, item, true);
}

// Decides what letting go means once mouse mode is over. Outside any menu, or off the items and
// below row 1, it leaves; on an enabled item it chooses. After the beep for a disabled item Done
// is not set, so the activation goes on by keyboard with that item current.
void ButtonReleased(const PointerReading& p) {
  MenuActivation& a = Activation();
  if (a.CurrentMenu == 0) {
    Leave();
  } else if (a.CurrentItem == 0) {
    // A click on a title leaves its pull-down open for the keyboard.
    if (p.Row == 1)
      Down();
    else
      Leave();
  } else if (Item(a.CurrentMenu, a.CurrentItem).State == ItemState::Disabled) {
    Beep();
  } else if (IsSeparator(Item(a.CurrentMenu, a.CurrentItem))) {
    Leave();
  } else {
    Choose();
  }
}

// One reading of the pointer in mouse mode.
void MouseStep() {
  // Works on the stored reading, so ReadLeftButton must have run first; ReadEvent and RunMenuBar
  // both see to that.
  MenuActivation& a = Activation();
  if (a.PointerLeft) {
    const PointerReading p{a.PointerRow, a.PointerColumn, true, false};
    if (p.Row == 1)
      PointerOnBar(p);
    else
      PointerElsewhere(p);
    return;
  }
  // Mouse mode ends before the release is handled, so whatever stays open afterwards is driven by
  // the keyboard.
  a.MouseMode = false;
  ButtonReleased({a.PointerRow, a.PointerColumn, false, false});
  if (!a.PullDownShown) DrawAccessLetters(true);
}

// The press that started mouse mode is acted on before the pointer is read again, so a
// quick click is not lost.
void EnterMouseMode() {
  Activation().MouseMode = true;
  MouseStep();
}

void KeyboardStep() {
  MenuActivation& a = Activation();
  DrawCurrent(true);
  const ActivationEvent event = ReadEvent();
  // The highlight comes off before the event is acted on, while the current menu and item still
  // name what was highlighted.
  DrawCurrent(false);
  if (a.CurrentItem == 0)
    ActOnTitle(event);
  else
    ActInPullDown(event);
}

// A keyboard activation begins on menu 1, or on the first enabled menu when 1 is not.
int FirstMenu() {
  if (Title(1).State == ItemState::Enabled) return 1;
  const int menu = RingMenu(1, 1);
  // RingMenu returns 1 when nothing is enabled, hence the second look at the state. The result 0
  // means no current menu: nothing is highlighted, and Escape still leaves.
  return Title(menu).State == ItemState::Enabled ? menu : 0;
}

}  // namespace

MenuActivation& Activation() {
  static MenuActivation state;
  return state;
}

void CheckMenuActivation() {
  MenuTable& table = Menus();
  if (TestShiftKey(kAltBit) != 0) {
    if (table.AltPrimed) {
      RunMenuBar();
      // Cleared after the activation and set again only when Alt is read as up, so one long press
      // starts the bar once.
      table.AltPrimed = false;
    }
  } else {
    table.AltPrimed = true;
  }
  const PointerReading p = ReadPointer();
  if (p.Row == 1 && p.Left) RunMenuBar();
}

void RunMenuBar() {
  MenuActivation& a = Activation();
  // The fresh state also forgets the pictures saved by the last activation, since the screen may
  // have changed in between.
  a = MenuActivation{};
  // A button already down starts mouse mode with that press; otherwise the keyboard begins on a
  // title with the access letters shown.
  if (ReadLeftButton()) {
    EnterMouseMode();
  } else {
    a.CurrentMenu = FirstMenu();
    DrawAccessLetters(true);
  }
  while (!a.Done) {
    if (a.MouseMode) {
      // Mouse mode needs a new reading for each step; in keyboard mode ReadEvent does the reading.
      ReadLeftButton();
      MouseStep();
    } else {
      KeyboardStep();
    }
  }
  // However the activation ended, the bar goes back to plain letters, as DrawMenuBar paints it.
  DrawAccessLetters(false);
}

}  // namespace kx::inline toolkit
