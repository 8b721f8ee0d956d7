/*
 * Polls the menu bar against a scripted machine and checks which choice comes out and what is left
 * on the screen. The fixture draws the program's menus over a shaded screen and keeps a copy of it
 * in Before; a test queues Alt presses, keystrokes and mouse steps, and RunBar then polls until a
 * choice is pending or the script is used up. Input must be queued before the run, and a check
 * given to Machine.Then looks at the screen between the steps queued around it. Tests that want to
 * see an open pull-down let the script end there and read FinalScreen.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "shell/commands.h"
#include "support/keystrokes.h"
#include "support/program_test.h"
#include "toolkit/menu.h"
#include "toolkit/mouse.h"

namespace kx::testing {
namespace {

using Choice = std::pair<int, int>;
// What RunBar gives when the input ran out, or the bar was left, with no choice pending.
const Choice kNone{0, 0};

// An extended keystroke is two bytes, a zero and then the scan code: '!' is 33 for F, '-' is 45
// for X, 0x13 is 19 for R. The length has to be given, because a string built from the literal
// alone would stop at the zero and be empty.
const std::string kAltF("\0!", 2), kAltX("\0-", 2), kAltR("\0\x13", 2);

// UTF-8 text of a run of the light shade that covers the screen below the bar.
std::string Shade(int count) {
  // The shade takes three bytes in UTF-8, so the string is put together piece by piece; the count
  // is in screen cells, not bytes.
  std::string out;
  for (int i = 0; i < count; ++i) out += "░";
  return out;
}

// A moment with Alt up before what follows, as a person's hands take.
void Pause(platform::ScriptedMachine& machine) { machine.AltUp(); }

// Alt pressed a moment after what came before, held while the keystroke is typed, let go.
void AltKey(platform::ScriptedMachine& machine, const std::string& keystroke) {
  Pause(machine);
  machine.AltDown();
  machine.Key(keystroke);
  machine.AltDown();  // still held a moment after the keystroke
  machine.AltUp();
}

// Alt pressed and let go with no key between, which takes the keyboard to the bar or away from it.
void TapAlt(platform::ScriptedMachine& machine) {
  Pause(machine);
  machine.AltDown();
  machine.AltUp();
}

class MenuActivationTest : public ProgramTest {
 protected:
  MenuActivationTest() { SetUpBar(); }

  // The program's own four menus over a shaded screen, the pointer shown.
  void SetUpBar(int disabledFileItem = -1) {
    // RunCases comes through here again for each case, so whatever the case before left open or
    // current has to be cleared before the menus are defined. With the default of -1 no item
    // matches and all of them are enabled.
    ResetMenuBarState();
    InitMenuBar();
    for (const MenuCommand& e : MenuCommands())
      SetMenuItem(
          e.Menu, e.Item,
          e.Menu == 1 && e.Item == disabledFileItem ? ItemState::Disabled : ItemState::Enabled,
          e.Text, e.AccessKey);
    LayoutMenuBar();
    // In order: text 0 on 7, access letters 4, disabled text 8, then the highlighted entry with
    // text 15 on 0 and its letter 12. The colour maps below show these as the digits 0, 7, 4, 8,
    // F, 0 and C.
    SetMenuColors(0, 7, 4, 8, 15, 0, 12);
    SetCursor(1, 1);
    SetColors(7, 1);
    ClearScreen();
    // Character 176 is the light shade of the PC's character set. Rows 2 to 25 get it in 7 on 1,
    // so that a cell a pull-down fails to give back differs from its surroundings in text or
    // colour.
    for (int row = 2; row <= 25; ++row) {
      SetCursor(row, 1);
      WriteText(std::string(80, static_cast<char>(176)));
    }
    DrawMenuBar();
    ShowPointer();
    // Taken last, with the bar drawn and the pointer shown, so that it is the picture an idle bar
    // must return to.
    Before = Machine.Screen;
  }

  // Polls the bar until a choice is pending or the input is used up.
  Choice RunBar() {
    // The loop ends by itself only on a pending choice; otherwise Run ends it when the script has
    // nothing left.
    Run([] {
      while (!PollMenu().ChoicePending) {
      }
    });
    // Taking the choice also clears it, so the polling that follows in RunCases starts with none
    // pending.
    const MenuChoice choice = TakeMenuChoice();
    return {choice.Menu, choice.Item};
  }

  void AltTap() { TapAlt(Machine); }

  // The script of a case: keys after an Alt tap, or mouse steps, fed in order.
  using Script = std::function<void(platform::ScriptedMachine&)>;
  // Gives back a function instead of feeding the keys at once: the table of cases is built before
  // RunCases has set up the bar for any of them. The keys are captured by copy, since the
  // parameter is gone by the time the function is called.
  static Script Tap(std::vector<std::string> keys) {
    return [keys](platform::ScriptedMachine& machine) {
      TapAlt(machine);
      for (const auto& key : keys) machine.Key(key);
    };
  }
  // A step is row, column and buttons, with 1 for the left button held and 0 for none. {1, 3, 1},
  // {4, 5, 1}, {4, 5, 0} is a press on File, a drag to its second item and a release there.
  static Script Mouse(std::vector<std::array<int, 3>> steps,
                      std::vector<std::string> keysAfter = {}) {
    return [steps, keysAfter](platform::ScriptedMachine& machine) {
      for (const auto& s : steps) machine.MouseAt(s[0], s[1], s[2]);
      for (const auto& key : keysAfter) machine.Key(key);
    };
  }

  struct Case {
    const char* Name;
    Script Input;
    Choice Expected;
    int Beeps = 0;
  };

  // Runs each case on a bar of its own and checks the choice, the beeps, the screen and the
  // pointer. The case's input is queued only after the set-up.
  void RunCases(const std::vector<Case>& cases, int disabledFileItem = -1) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Name);
      SetUpBar(disabledFileItem);
      // The machine counts beeps over the whole test, so a case is judged by the difference.
      const int beeps = Machine.Beeps;
      c.Input(Machine);
      EXPECT_EQ(RunBar(), c.Expected);
      // What a person does after the choice (letting go of Alt) reaches the idle bar.
      Run([] {
        // Has no end of its own; Run returns when the rest of the script is used up.
        for (;;) PollMenu();
      });
      EXPECT_EQ(Machine.Beeps - beeps, c.Beeps);
      // Every pull-down put back what it covered, the access letters are plain again.
      EXPECT_EQ(Machine.Screen.Cells, Before.Cells);
      // 0 means the pointer is shown. A hide without its show while a pull-down was drawn or
      // removed would leave another number.
      EXPECT_EQ(Machine.PointerCounter, 0);
    }
  }

  // The screen as SetUpBar left it, or as a test with menus of its own drew it.
  platform::ScreenMemory Before;
};

TEST_F(MenuActivationTest, AltTapShowsTheLettersAndASecondTapLeaves) {
  AltTap();
  // Queued between the two taps, so it sees the bar while it is active.
  Machine.Then([this] {
    EXPECT_EQ(platform::ScreenRow(Machine.Screen, 1),
              "  File  Report  Date  Help                                                      ");
    // A row of the map is 80 columns and a line end, hence 81. File is highlighted with its blanks
    // in columns 2 to 7, its letter in C; the letters of Report, Date and Help stand in 4 at
    // columns 9, 17 and 23.
    EXPECT_EQ(ForegroundMap(Machine.Screen).substr(0, 81),
              "0FCFFFF0"
              "4"
              "0000000"
              "4"
              "00000"
              "4" +
                  std::string(57, '0') + "\n");
    EXPECT_EQ(BackgroundMap(Machine.Screen).substr(0, 81),
              "70000007777777777777777777777777777777777777777777777777777777777777777777777777\n");
  });
  AltTap();
  EXPECT_EQ(RunBar(), kNone);
  EXPECT_EQ(Machine.Screen.Cells, Before.Cells);
  EXPECT_EQ(Machine.PointerCounter, 0);
}

TEST_F(MenuActivationTest, AltHeldWhileFIsTypedOpensFileWithItsFirstItem) {
  AltKey(Machine, kAltF);
  EXPECT_EQ(RunBar(), kNone);
  // The script ends with File still pulled down. The shadow is no different from the shade in this
  // text, because it changes the colours of the cells it falls on and keeps their characters.
  std::string expected =
      "  File  Report  Date  Help                                                      \n"
      "┌─────────────────────┐" +
      Shade(57) +
      "\n"
      "│ Select Data File F4 │" +
      Shade(57) +
      "\n"
      "│ Delete Data File F5 │" +
      Shade(57) +
      "\n"
      "├─────────────────────┤" +
      Shade(57) +
      "\n"
      "│ Exit F10            │" +
      Shade(57) +
      "\n"
      "└─────────────────────┘" +
      Shade(57) + "\n";
  for (int row = 8; row <= 25; ++row) expected += Shade(80) + "\n";
  EXPECT_EQ(FinalScreen(), expected);
  // With a menu pulled down the bar's own access letters are plain again, and the letters of the
  // items are coloured instead: column 3 for the first three words, column 4 for the x of Exit.
  // The 8s in columns 24 and 25 and in row 8 are the shadow.
  EXPECT_EQ(ForegroundMap(Machine.FinalScreen).substr(0, 81 * 8),
            "0FFFFFF0000000000000000000000000000000000000000000000000000000000000000000000000\n"
            "00000000000000000000000777777777777777777777777777777777777777777777777777777777\n"
            "0FCFFFFFFFFFFFFFFFFFFF0887777777777777777777777777777777777777777777777777777777\n"
            "00400000000000000000000887777777777777777777777777777777777777777777777777777777\n"
            "00000000000000000000000887777777777777777777777777777777777777777777777777777777\n"
            "00040000000000000000000887777777777777777777777777777777777777777777777777777777\n"
            "00000000000000000000000887777777777777777777777777777777777777777777777777777777\n"
            "77888888888888888888888887777777777777777777777777777777777777777777777777777777\n");
  EXPECT_EQ(BackgroundMap(Machine.FinalScreen).substr(0, 81 * 8),
            "70000007777777777777777777777777777777777777777777777777777777777777777777777777\n"
            "77777777777777777777777111111111111111111111111111111111111111111111111111111111\n"
            "70000000000000000000007001111111111111111111111111111111111111111111111111111111\n"
            "77777777777777777777777001111111111111111111111111111111111111111111111111111111\n"
            "77777777777777777777777001111111111111111111111111111111111111111111111111111111\n"
            "77777777777777777777777001111111111111111111111111111111111111111111111111111111\n"
            "77777777777777777777777001111111111111111111111111111111111111111111111111111111\n"
            "11000000000000000000000001111111111111111111111111111111111111111111111111111111\n");
  // The saved rectangle reaches over the shadow: rows 1-8, columns 1-25.
  EXPECT_EQ(Activation().Saved[1].size(), 25u * 8 * 2 + 4);
  // The first two bytes hold the width and height less one, 24 for 25 columns and 7 for 8 rows.
  // The cells follow a head of 4 bytes at two bytes each, 404 in total.
  EXPECT_EQ(Activation().Saved[1][0], 24);
  EXPECT_EQ(Activation().Saved[1][1], 7);
}

TEST_F(MenuActivationTest, KeyboardNavigation) {
  // The first Down, or Enter on a title, opens the menu with item 1 current. Three Downs in File
  // therefore go to 1, 2 and, past the separator at 3, to 4; a fourth wraps to 1. Right or Left
  // with a menu open opens the neighbour at its first item, so one more Down there gives item 2. A
  // single Escape in a pull-down leaves the bar too, or the screen would not match Before.
  RunCases({
      {"down then enter", Tap({kDown, kEnter}), {1, 1}},
      {"enter on a title opens it", Tap({kEnter, kEnter}), {1, 1}},
      {"down skips the separator", Tap({kDown, kDown, kDown, kEnter}), {1, 4}},
      {"down wraps to the first", Tap({kDown, kDown, kDown, kDown, kEnter}), {1, 1}},
      {"up wraps to the last", Tap({kDown, kUp, kEnter}), {1, 4}},
      {"up on a title does nothing", Tap({kUp, kDown, kEnter}), {1, 1}},
      {"right on the bar", Tap({kRight, kDown, kEnter}), {2, 1}},
      {"left on the bar wraps", Tap({kLeft, kEnter, kEnter}), {4, 1}},
      {"right round the ring", Tap({kRight, kRight, kRight, kRight, kDown, kEnter}), {1, 1}},
      {"right opens the next menu", Tap({kDown, kRight, kDown, kEnter}), {2, 2}},
      {"left opens the previous", Tap({kDown, kLeft, kUp, kEnter}), {4, 3}},
      {"access letters", Tap({"r", "p"}), {2, 3}},
      {"an access letter not the first", Tap({"f", "x"}), {1, 4}},
      {"letters start at the current menu", Tap({"d", "e"}), {3, 2}},
      {"escape on the bar", Tap({kEscape}), kNone},
      {"escape in a pull-down", Tap({kDown, kDown, kEscape}), kNone},
      {"keys matching nothing", Tap({"q", kDown, "z", " ", "\t", kEnter}), {1, 1}},
      {"an Alt tap in a pull-down goes back to the bar",
       [](platform::ScriptedMachine& m) {
         // The second tap closes the pull-down but keeps the bar active with File current, so
         // Right goes to Report.
         TapAlt(m);
         m.Key(kDown);
         TapAlt(m);
         m.Keys({kRight, kDown, kEnter});
       },
       {2, 1}},
      {"Alt held in a pull-down",
       [](platform::ScriptedMachine& m) {
         TapAlt(m);
         m.Key(kDown);
         AltKey(m, kAltX);
       },
       {1, 4}},
      {"Alt held while F is typed, then enter",
       [](platform::ScriptedMachine& m) {
         AltKey(m, kAltF);
         m.Key(kEnter);
       },
       {1, 1}},
      {"Alt let go before its keystroke is read",
       [](platform::ScriptedMachine& m) {
         // Unlike AltKey, no moment with Alt still held follows the keystroke. Letting go must not
         // be taken for a tap that closes the menu the keystroke opens.
         m.AltDown();
         m.Key(kAltR);
         m.AltUp();
         m.Key(kEnter);
       },
       {2, 1}},
  });
}

TEST_F(MenuActivationTest, DisabledItemsCanBeCurrentButOnlyBeep) {
  // File's second item is the disabled one. Its access letter beeps and also makes it current, so
  // the Enter after it beeps again, two in all. After a release on it the menu stays open, and Up
  // then Enter chooses item 1.
  RunCases(
      {
          {"enter on it", Tap({kDown, kDown, kEnter, kEscape}), kNone, 1},
          {"the bar goes on after the beep", Tap({kDown, kDown, kEnter, kUp, kEnter}), {1, 1}, 1},
          {"its access letter", Tap({kDown, "d", kEnter, kEscape}), kNone, 2},
          {"released on it", Mouse({{1, 3, 1}, {4, 5, 1}, {4, 5, 0}}, {kUp, kEnter}), {1, 1}, 1},
      },
      2);
}

TEST_F(MenuActivationTest, Mouse) {
  // File's items lie in rows 3 to 6, with the separator in 5, the borders in 2 and 7 and the
  // shadow in 8. A release on a title leaves its menu open for the keyboard, a release on an item
  // chooses it, and one on a border, separator or shadow closes the menu with no choice.
  RunCases({
      {"click on a title opens it for the keyboard",
       Mouse({{1, 10, 1}, {1, 10, 0}}, {kEnter}),
       {2, 1}},
      {"click, then the arrows", Mouse({{1, 10, 1}, {1, 10, 0}}, {kDown, kEnter}), {2, 2}},
      {"drag to an item", Mouse({{1, 3, 1}, {3, 5, 1}, {4, 5, 1}, {4, 5, 0}}), {1, 2}},
      {"drag across titles", Mouse({{1, 3, 1}, {1, 10, 1}, {4, 10, 1}, {4, 10, 0}}), {2, 2}},
      {"drag back to the title",
       Mouse({{1, 3, 1}, {4, 5, 1}, {1, 4, 1}, {1, 4, 0}}, {kEnter}),
       {1, 1}},
      {"released on the top border", Mouse({{1, 3, 1}, {2, 5, 1}, {2, 5, 0}}), kNone},
      {"released on a separator", Mouse({{1, 3, 1}, {5, 5, 1}, {5, 5, 0}}), kNone},
      {"released on the bottom border", Mouse({{1, 3, 1}, {7, 5, 1}, {7, 5, 0}}), kNone},
      {"released on the shadow row", Mouse({{1, 3, 1}, {8, 5, 1}, {8, 5, 0}}), kNone},
      {"released on the shadow column", Mouse({{1, 3, 1}, {3, 24, 1}, {3, 24, 0}}), kNone},
      {"released outside", Mouse({{1, 3, 1}, {12, 60, 1}, {12, 60, 0}}), kNone},
      {"click on the bar beside the titles", Mouse({{1, 40, 1}, {1, 40, 0}}), kNone},
      {"the widened Help box finds items to its right edge",
       Mouse({{1, 23, 1}, {3, 36, 1}, {3, 36, 0}}),
       {4, 1}},
      {"and no further", Mouse({{1, 23, 1}, {3, 37, 1}, {3, 37, 0}}), kNone},
      {"the keyboard hands over to the mouse",
       [](platform::ScriptedMachine& m) {
         TapAlt(m);
         m.Key(kDown);
         Pause(m);
         // The press goes straight to an item of the menu the keyboard opened, with no press on a
         // title before it.
         m.MouseAt(4, 5, 1);
         m.MouseAt(4, 5, 0);
       },
       {1, 2}},
  });
}

TEST_F(MenuActivationTest, ShortBoxIsWidenedAndSavedToItsNewEdge) {
  Machine.MouseAt(1, 23, 1);
  EXPECT_EQ(RunBar(), kNone);
  // Opening the menu moves the right edge to 15 columns past the left one, 21 + 15 = 36, although
  // the box drawn is narrower.
  EXPECT_EQ(Menus().Titles[4].BoxRight, 36);
  // Rows 1-7, columns 21-38: the drawn box ends at 32, its shadow at 34.
  EXPECT_EQ(Activation().Saved[4][0], 17);
  // The saved width reaches two columns past the widened edge, 21 to 38, which is 18 columns and
  // is stored as 17.
  EXPECT_EQ(Activation().Saved[4][1], 6);
  EXPECT_EQ(platform::ScreenSpan(Machine.FinalScreen, 6, 21, 14), "└──────────┘░░");
  // The shadow follows the box as drawn: column 34 is its last cell, and column 35 keeps the 7 on
  // 1 of the background.
  EXPECT_EQ(Machine.FinalScreen.At(7, 34).Attr, 8);
  EXPECT_EQ(Machine.FinalScreen.At(7, 35).Attr, 0x17);
}

TEST_F(MenuActivationTest, PullDownFarToTheRightIsStillGivenBack) {
  ResetMenuBarState();
  InitMenuBar();
  for (int menu = 1; menu <= 4; ++menu) {
    // A title takes its text and a blank on each side, 17 columns here, so the four begin at 2,
    // 19, 36 and 53 and the fifth at 70. Its box starts one column to the left, at 69.
    SetMenuItem(menu, 0, ItemState::Enabled, std::string(15, static_cast<char>('a' + menu)), 1);
    SetMenuItem(menu, 1, ItemState::Enabled, "Item", 1);
  }
  SetMenuItem(5, 0, ItemState::Enabled, "Zz", 1);
  SetMenuItem(5, 1, ItemState::Enabled, "One", 1);
  SetMenuItem(5, 2, ItemState::Enabled, "Two", 1);
  LayoutMenuBar();
  DrawMenuBar();
  Before = Machine.Screen;
  ASSERT_EQ(Menus().Titles[5].BoxLeft, 69);
  // Widened to column 84, the saved rectangle stops at the screen's edge.
  Machine.MouseAt(1, 72, 1);
  // Dragging off the menu and letting go there closes it without a choice, so the saved rectangle
  // has to be put back.
  Machine.MouseAt(10, 60, 1);
  Machine.MouseAt(10, 60, 0);
  EXPECT_EQ(RunBar(), kNone);
  EXPECT_EQ(Activation().Saved[5][0], 11);  // columns 69 to 80
  EXPECT_EQ(Machine.Screen.Cells, Before.Cells);
}

TEST_F(MenuActivationTest, MarkedAndDisabledItemsAsDrawn) {
  ResetMenuBarState();
  InitMenuBar();
  SetMenuItem(1, 0, ItemState::Enabled, "View", 1);
  SetMenuItem(1, 1, ItemState::Marked, "Ruler", 1);
  SetMenuItem(1, 2, ItemState::Disabled, "Grid", 1);
  SetMenuItem(1, 3, ItemState::Enabled, "Zoom", 1);
  LayoutMenuBar();
  DrawMenuBar();
  Machine.MouseAt(1, 3, 1);
  // The button is still down when the script ends, so the pull-down is still open with Zoom
  // highlighted.
  Machine.MouseAt(5, 4, 1);
  EXPECT_EQ(RunBar(), kNone);
  const platform::ScreenMemory& s = Machine.FinalScreen;
  EXPECT_EQ(platform::ScreenSpan(s, 2, 1, 11), "┌───────┐░░");
  EXPECT_EQ(platform::ScreenSpan(s, 3, 1, 11), "│»Ruler │░░");
  EXPECT_EQ(platform::ScreenSpan(s, 4, 1, 11), "│ Grid  │░░");
  EXPECT_EQ(platform::ScreenSpan(s, 5, 1, 11), "│ Zoom  │░░");
  EXPECT_EQ(platform::ScreenSpan(s, 6, 1, 11), "└───────┘░░");
  // Default colours: the disabled text in 8, the marked item's letter in 15, Zoom highlighted.
  EXPECT_EQ(ForegroundMap(s).substr(81 * 1, 11), "00000000077");
  EXPECT_EQ(ForegroundMap(s).substr(81 * 2, 11), "00F00000088");
  EXPECT_EQ(ForegroundMap(s).substr(81 * 3, 11), "00888880088");
  EXPECT_EQ(ForegroundMap(s).substr(81 * 4, 11), "07F77777088");
  EXPECT_EQ(BackgroundMap(s).substr(81 * 4, 11), "70000000700");
  EXPECT_EQ(ForegroundMap(s).substr(81 * 6, 12), "778888888887");
}

TEST_F(MenuActivationTest, NoMouseDriverLeavesTheKeyboard) {
  // The set-up in the constructor has already found a mouse. That finding is forgotten here so
  // that the machine without a driver is looked at afresh. The name is qualified because the
  // fixture's own Mouse hides it.
  kx::Mouse() = MouseState{};
  Machine.Mouse = platform::MouseSetup::NoVector;
  SetUpBar();
  // Counted after the set-up, so that it is the polling that must add no driver calls.
  const int calls = Machine.MouseDriverCalls;
  AltTap();
  Machine.Keys({kDown, kDown, kEnter});
  EXPECT_EQ(RunBar(), Choice(1, 2));
  EXPECT_EQ(Machine.MouseDriverCalls, calls);
}

}  // namespace
}  // namespace kx::testing
