/*
 * Checks the tables behind the menu bar: what SetMenuItem stores, which columns and rows
 * LayoutMenuBar works out from it, how DrawMenuBar shows the titles, and how a shortcut key
 * becomes a choice. The menus are shared state reached through Menus(), and the fixture empties
 * them before a test. Items are defined first, then laid out, then drawn. For shortcuts, PollMenu
 * reads a key and leaves a pending choice, which TakeMenuChoice hands over and clears.
 */
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "support/program_test.h"
#include "toolkit/menu.h"

namespace kx::testing {
namespace {

constexpr Key kF4 = keys::FunctionKey(4);  // scan code 62
constexpr Key kF10 = keys::FunctionKey(10);
// Case counts: 'x' and 'X' are different keys.
constexpr Key Letter(char c) { return Key::Character(c); }

// Starts a test with no menus defined; those that need the usual bar call DefineFourMenus
// themselves.
class MenuBarTest : public ProgramTest {
 protected:
  MenuBarTest() { InitMenuBar(); }

  // Item 0 is the title and "-" a separator. The last number is the place of the access letter
  // counted from 1: 2 in "Exit F10" is the x, 5 in "Set Start Date F2" the S of Start.
  static void DefineFourMenus() {
    SetMenuItem(1, 0, ItemState::Enabled, "File", 1);
    SetMenuItem(1, 1, ItemState::Enabled, "Select Data File F4", 1);
    SetMenuItem(1, 2, ItemState::Enabled, "Delete Data File F5", 1);
    SetMenuItem(1, 3, ItemState::Enabled, "-", 1);
    SetMenuItem(1, 4, ItemState::Enabled, "Exit F10", 2);
    SetMenuItem(2, 0, ItemState::Enabled, "Report", 1);
    SetMenuItem(2, 1, ItemState::Enabled, "Simple Total F7", 1);
    SetMenuItem(3, 0, ItemState::Enabled, "Date", 1);
    SetMenuItem(3, 1, ItemState::Enabled, "Set Start Date F2", 5);
    SetMenuItem(4, 0, ItemState::Enabled, "Help", 1);
    SetMenuItem(4, 1, ItemState::Enabled, "Help F1", 1);
    SetMenuItem(4, 2, ItemState::Enabled, "-", 1);
    SetMenuItem(4, 3, ItemState::Enabled, "About F6", 1);
  }

  // The items shown on the first lines of a menu. Lines count from 1, so entry 0 is passed over.
  static std::vector<int> Lines(int menu, int count) {
    return {Menus().Lines[menu].begin() + 1, Menus().Lines[menu].begin() + 1 + count};
  }
};

TEST_F(MenuBarTest, FourTitlesTakeTheirColumns) {
  DefineFourMenus();
  LayoutMenuBar();
  // A title takes its text and one blank on each side, and the next follows without a gap: File
  // has 4 + 2 columns, 2 to 7, and Report 6 + 2, 8 to 15.
  const int barColumns[] = {2, 8, 16, 22};
  const int barRights[] = {7, 15, 21, 27};
  for (int menu = 1; menu <= 4; ++menu) {
    EXPECT_EQ(Menus().Titles[menu].BarColumn, barColumns[menu - 1]) << menu;
    EXPECT_EQ(Menus().Titles[menu].BarRight, barRights[menu - 1]) << menu;
  }
  // The map gives the menu under a column of the bar, with 0 for none. The blanks beside a title
  // belong to it, so columns 2 to 7 are all 1.
  std::string map;
  for (int column = 1; column <= 30; ++column) map += std::to_string(Menus().ColumnMap[column]);
  EXPECT_EQ(map, "011111122222222333333444444000");
  for (int column = 31; column <= 80; ++column) EXPECT_EQ(Menus().ColumnMap[column], 0);

  const MenuTitle& file = Menus().Titles[1];
  // The longest item, "Delete Data File F5", has 19 characters. The borders and a blank on each
  // side add 4, so the box runs from 1 to 23.
  EXPECT_EQ(file.ItemWidth, 19);
  EXPECT_EQ(file.BoxLeft, 1);
  EXPECT_EQ(file.BoxRight, 23);
  // Four lines in rows 3 to 6, the border in 7 and the shadow in 8.
  EXPECT_EQ(file.LowRow, 8);
  // A 0 follows the last line in use.
  EXPECT_EQ(Lines(1, 5), (std::vector<int>{1, 2, 3, 4, 0}));
  EXPECT_EQ(Menus().Items[1][4].Row, 6);
  EXPECT_EQ(Menus().Titles[4].BoxLeft, 21);
  EXPECT_EQ(Menus().Titles[4].BoxRight, 32);
}

TEST_F(MenuBarTest, AbsentItemsTakeNoLineWhileDisabledAndSeparatorsDo) {
  SetMenuItem(1, 0, ItemState::Enabled, "Edit", 1);
  SetMenuItem(1, 1, ItemState::Enabled, "Cut", 1);
  SetMenuItem(1, 2, ItemState::Disabled, "Copy", 1);
  SetMenuItem(1, 3, ItemState::Absent, "Paste everything at once", 1);
  SetMenuItem(1, 4, ItemState::Enabled, "-", 1);
  SetMenuItem(1, 5, ItemState::Marked, "Wrap", 1);
  LayoutMenuBar();
  EXPECT_EQ(Lines(1, 5), (std::vector<int>{1, 2, 4, 5, 0}));
  EXPECT_EQ(Menus().Items[1][1].Row, 3);
  EXPECT_EQ(Menus().Items[1][2].Row, 4);
  EXPECT_EQ(Menus().Items[1][4].Row, 5);
  EXPECT_EQ(Menus().Items[1][5].Row, 6);
  EXPECT_EQ(Menus().Titles[1].ItemWidth, 4);  // the absent item is not measured
  EXPECT_EQ(Menus().Titles[1].LowRow, 8);
}

TEST_F(MenuBarTest, TitlesWithoutRoomOrItemsAndBoxesPastTheEdge) {
  SetMenuItem(1, 0, ItemState::Absent, "Gone", 1);
  SetMenuItem(1, 1, ItemState::Enabled, "Never shown", 1);
  SetMenuItem(2, 0, ItemState::Enabled, "Empty", 1);  // no items: disabled
  SetMenuItem(3, 0, ItemState::Enabled, "", 1);       // no text: absent
  SetMenuItem(4, 0, ItemState::Enabled, "Far", 1);
  SetMenuItem(4, 1, ItemState::Enabled, std::string(30, 'w'), 1);
  SetMenuItem(5, 0, ItemState::Enabled, "Spaces         ", 1);
  SetMenuItem(5, 1, ItemState::Enabled, "One", 1);
  LayoutMenuBar();
  EXPECT_EQ(Menus().Titles[1].State, ItemState::Absent);
  // An absent title has no column, even with an enabled item under it.
  EXPECT_EQ(Menus().Titles[1].BarColumn, 0);
  EXPECT_EQ(Menus().Titles[2].State, ItemState::Disabled);
  // Disabled titles still take their room: "Empty" fills 2 to 8, and "Far" follows at 9 because
  // the title between them is absent.
  EXPECT_EQ(Menus().Titles[2].BarColumn, 2);
  EXPECT_EQ(Menus().Titles[3].State, ItemState::Absent);
  EXPECT_EQ(Menus().Titles[4].BarColumn, 9);
  EXPECT_EQ(Menus().Titles[5].BarColumn, 14);  // trailing blanks take no room
  EXPECT_EQ(Menus().Titles[5].BarRight, 21);

  // A wide box under a title far to the right is moved left, box and shadow ending at 80.
  InitMenuBar();
  // Each title is 14 characters and takes 16 columns, so the fourth begins at 50.
  for (int menu = 1; menu <= 4; ++menu)
    SetMenuItem(menu, 0, ItemState::Enabled, "Title number " + std::to_string(menu), 1);
  SetMenuItem(4, 1, ItemState::Enabled, std::string(30, 'w'), 1);
  LayoutMenuBar();
  EXPECT_EQ(Menus().Titles[4].BarColumn, 50);
  // The box is 30 + 4 = 34 columns wide and would run from 49 to 82. Moved left it takes 45 to 78,
  // which leaves 79 and 80 for the shadow.
  EXPECT_EQ(Menus().Titles[4].BoxRight, 78);
  EXPECT_EQ(Menus().Titles[4].BoxLeft, 45);
}

TEST_F(MenuBarTest, BarLongerThanTheScreenEndsTheProgram) {
  for (int menu = 1; menu <= 6; ++menu)
    SetMenuItem(menu, 0, ItemState::Enabled, "Fifteen letters", 1);
  // Six titles of 15 letters need 17 columns each, 102 in all, on a screen of 80. Run gives false
  // because the program ended instead of returning from the layout.
  EXPECT_FALSE(Run([] { LayoutMenuBar(); }));
  EXPECT_TRUE(HasEnded);
  EXPECT_EQ(EndStatus, 1);
  EXPECT_EQ(EndLine, "Menu bar longer than screen!  Cannot function!");
  EXPECT_EQ(Machine.Beeps, 1);
  std::string expected = "Menu bar longer than screen!  Cannot function!";
  // The message stands alone in row 1, filled up with blanks to the full width; row 2 is blank,
  // too.
  expected.resize(80, ' ');
  EXPECT_EQ(platform::ScreenRow(Machine.FinalScreen, 1), expected);
  EXPECT_EQ(platform::ScreenRow(Machine.FinalScreen, 2), std::string(80, ' '));
}

TEST_F(MenuBarTest, AMarkedTitleRaisesItsErrorAndNumbersOutOfRangeStoreNothing) {
  SetMenuItem(1, 0, ItemState::Enabled, "File", 1);
  SetMenuItem(1, 1, ItemState::Enabled, "Open", 1);
  try {
    SetMenuItem(1, 0, ItemState::Marked, "Changed", 1);
    ADD_FAILURE() << "no error for a marked title";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Code, 3000);
  }
  // The error comes before anything is stored, so the title keeps its text and its items.
  EXPECT_EQ(MenuText(Menus().Titles[1].Text), "File");
  EXPECT_EQ(MenuText(Menus().Items[1][1].Text), "Open");
  EXPECT_EQ(Menus().Items[1][1].State, ItemState::Enabled);

  // Numbers out of range are ignored without an error, whatever the state.
  SetMenuItem(0, 0, ItemState::Marked, "x", 1);
  // The numbers are checked before the state, which is why the marked title of menu 0 raised no
  // error. Menu 11 and item 21 lie past the end of the tables.
  SetMenuItem(11, 1, ItemState::Enabled, "x", 1);
  SetMenuItem(1, 21, ItemState::Enabled, "x", 1);
  SetMenuItem(1, -1, ItemState::Enabled, "x", 1);
  EXPECT_EQ(MenuText(Menus().Items[1][1].Text), "Open");

  SetMenuItem(1, 2, ItemState::Enabled, "Save",
              9);  // access key past the text is clamped to its end
  EXPECT_EQ(Menus().Items[1][2].AccessKey, 4);
  SetMenuItem(1, 0, ItemState::Enabled, "A title longer than fifteen", 1);
  // Titles are cut at 15 characters, here just after a blank, which is kept.
  EXPECT_EQ(Menus().Titles[1].Text, "A title longer ");
}

TEST_F(MenuBarTest, DrawnBarShowsEnabledAndDisabledTitles) {
  DefineFourMenus();
  SetMenuItem(5, 0, ItemState::Enabled, "Empty", 1);
  LayoutMenuBar();
  SetMenuColors(0, 7, 4, 8, 15, 0, 12);
  DrawMenuBar();
  EXPECT_EQ(platform::ScreenRow(Machine.Screen, 1),
            "  File  Report  Date  Help  Empty                                               ");
  // The fifth title has no items and so is drawn disabled. Only its text, columns 29 to 33, is in
  // 8; the blanks beside it keep the colour of the bar. No access letters are coloured while the
  // bar is idle.
  EXPECT_EQ(ForegroundMap(Machine.Screen).substr(0, 80),
            std::string(28, '0') + "88888" + std::string(47, '0'));
  EXPECT_EQ(BackgroundMap(Machine.Screen).substr(0, 80), std::string(80, '7'));
}

TEST_F(MenuBarTest, ShortcutTableLayout) {
  SetMenuShortcut(1, 1, kF4);
  SetMenuShortcut(2, 3, Letter('x'));
  SetMenuShortcut(3, 2, Key::Character('\0'));  // code 0: nothing bound
  SetMenuShortcut(3, 3, Key::Extended(0));
  SetMenuShortcut(0, 0, Letter('y'));  // no such item: an entry of zeros would end the table
  SetMenuShortcut(1, 21, Letter('y'));
  MenuShortcutTable expected{};
  // The newest binding stands first, and the three calls after it that bind nothing leave no gap.
  expected[0] = {2, 3, Letter('x')};
  expected[1] = {1, 1, kF4};
  EXPECT_EQ(Menus().Shortcuts, expected);
  // Removing the first entry moves the one behind it up, so the entries in use stay together at
  // the front.
  RemoveMenuShortcut(2, 3);
  expected = {};
  expected[0] = {1, 1, kF4};
  EXPECT_EQ(Menus().Shortcuts, expected);
}

class ShortcutTest : public MenuBarTest {
 protected:
  // Two menus of 20 items, because one alone has too few to fill the shortcut table and go past
  // its end.
  ShortcutTest() {
    SetMenuItem(1, 0, ItemState::Enabled, "File", 1);
    for (int item = 1; item <= 20; ++item) SetMenuItem(1, item, ItemState::Enabled, "Item", 1);
    SetMenuItem(2, 0, ItemState::Enabled, "More", 1);
    for (int item = 1; item <= 20; ++item) SetMenuItem(2, item, ItemState::Enabled, "Item", 1);
    LayoutMenuBar();
  }

  // The (menu, item) that the key chooses through a poll, or (0, 0).
  std::pair<int, int> Chosen(Key key) {
    // An extended key arrives as two bytes, zero and scan code, any other key as one.
    Machine.TypeAhead(key.IsExtended() ? std::string{'\0', static_cast<char>(key.Byte())}
                                       : std::string(1, static_cast<char>(key.Byte())));
    const MenuPoll poll = PollMenu();
    EXPECT_EQ(poll.Read, key);
    // Compared before the choice is taken, since taking it clears the pending state.
    EXPECT_EQ(poll.ChoicePending, MenuChoicePending());
    const MenuChoice choice = TakeMenuChoice();
    return {choice.Menu, choice.Item};
  }
};

TEST_F(ShortcutTest, NewestBindingWinsAndAnItemKeepsOnlyOne) {
  SetMenuShortcut(1, 1, Letter('a'));
  SetMenuShortcut(1, 2, Letter('a'));
  EXPECT_EQ(Chosen(Letter('a')), std::make_pair(1, 2));
  // The older binding of "a" to item 1 was only covered by the newer one, so it works again once
  // item 2 gives the key up.
  SetMenuShortcut(1, 2, Letter('b'));  // replaces 1,2's "a"
  EXPECT_EQ(Chosen(Letter('a')), std::make_pair(1, 1));
  EXPECT_EQ(Chosen(Letter('b')), std::make_pair(1, 2));
  SetMenuShortcut(1, 2, Key{});  // unbinds
  EXPECT_EQ(Chosen(Letter('b')), std::make_pair(0, 0));
}

TEST_F(ShortcutTest, CaseAndExtendedKeysMatchExactly) {
  SetMenuShortcut(2, 5, Letter('x'));
  SetMenuShortcut(1, 4, kF4);
  EXPECT_EQ(Chosen(Letter('X')), std::make_pair(0, 0));
  EXPECT_EQ(Chosen(Letter('x')), std::make_pair(2, 5));
  EXPECT_EQ(Chosen(kF4), std::make_pair(1, 4));
  // '>' is character 62, the same number as F4's scan code, so a match on the number alone would
  // choose item 4 here.
  EXPECT_EQ(Chosen(Letter('>')),
            std::make_pair(0, 0));  // the scan code as a character is another key
  EXPECT_EQ(Chosen(kF10), std::make_pair(0, 0));
}

TEST_F(ShortcutTest, TwentySixthBindingDropsTheOldest) {
  // The keys A to Z go to items 1 to 20 of menu 1, then 1 to 6 of menu 2: Z is n = 25, menu 1 + 1,
  // item 1 + 5. The table holds 25, so A is pushed off the end.
  for (int n = 0; n < 26; ++n)
    SetMenuShortcut(1 + n / 20, 1 + n % 20, Letter(static_cast<char>('A' + n)));
  EXPECT_EQ(Chosen(Letter('A')), std::make_pair(0, 0));
  EXPECT_EQ(Chosen(Letter('B')), std::make_pair(1, 2));
  EXPECT_EQ(Chosen(Letter('Z')), std::make_pair(2, 6));
  EXPECT_EQ(Menus().Shortcuts.front(), (MenuShortcut{2, 6, Letter('Z')}));
  EXPECT_EQ(Menus().Shortcuts.back(), (MenuShortcut{1, 2, Letter('B')}));
}

TEST_F(ShortcutTest, DisabledOrAbsentItemsIgnoreTheirShortcut) {
  SetMenuShortcut(1, 1, Letter('d'));
  SetMenuShortcut(1, 2, Letter('e'));
  // The states change after the keys were bound, so they have to be looked at when the key is
  // read, not when it is bound.
  SetMenuItem(1, 1, ItemState::Disabled, "Item", 1);
  SetMenuItem(1, 2, ItemState::Absent, "Item", 1);
  EXPECT_EQ(Chosen(Letter('d')), std::make_pair(0, 0));
  EXPECT_EQ(Chosen(Letter('e')), std::make_pair(0, 0));
}

TEST_F(MenuBarTest, TakingAChoiceLeavesNonePending) {
  // Set directly, so that taking a choice is tested apart from the keys that lead to one.
  Menus().PendingMenu = 2, Menus().PendingItem = 3;
  EXPECT_TRUE(MenuChoicePending());
  EXPECT_EQ(TakeMenuChoice(), (MenuChoice{2, 3}));
  EXPECT_FALSE(MenuChoicePending());
  EXPECT_EQ(TakeMenuChoice(), (MenuChoice{0, 0}));
  const MenuPoll poll = PollMenu();
  // With no input waiting, a poll returns at once with no key, and the choice already taken does
  // not come back.
  EXPECT_TRUE(poll.Read.IsNone());
  EXPECT_FALSE(poll.ChoicePending);
}

}  // namespace
}  // namespace kx::testing
