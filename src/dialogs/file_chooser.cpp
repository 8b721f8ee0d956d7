/*
 * Shows the data files in a small scrolling list and stores the chosen name in the shared
 * application record. SelectDataFile opens the window, runs ChooseDataFile and then updates the
 * file field on the main screen. ChooseDataFile rescans the drive, then loops over keys and clicks
 * until Enter or the OK button, which is the way out of the loop. The position is held as an entry
 * number and a screen row that must move together, because the first visible entry is derived from
 * the two.
 */
#include "dialogs/file_chooser.h"

#include <string>

#include "dialogs/app_state.h"
#include "dialogs/dialog_parts.h"
#include "dialogs/keyboard_flush.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"
#include "usage/catalogue.h"

namespace kx::inline dialogs {

namespace {

constexpr int kFirstListRow = 12;
constexpr int kLastListRow = 15;
constexpr int kVisibleNames = kLastListRow - kFirstListRow + 1;
constexpr int kNameColumn = 33;
constexpr std::size_t kStatusFileWidth = 12;  // as wide as "No selection"

// BarRow stays within the list rows, and the entry shown on the first row is Selected - (BarRow -
// kFirstListRow). With entry 6 on row 14, the list shows entries 4 to 7.
struct Chooser {
  int Selected = 1;  // entry number, from 1
  int BarRow = kFirstListRow;
};

// Entries past the catalogue read as empty, so a vanished list draws as blanks.
std::string NameOf(int entry) {
  const AppState& app = App();
  // Index 0 of FileList is not an entry, so the last valid entry is size() - 1.
  if (entry < 1 || entry >= static_cast<int>(app.FileList.size())) return "";
  return app.FileList[static_cast<std::size_t>(entry)];
}

void DrawEntry(int row, int entry) {
  std::string name = NameOf(entry);
  // Pads or cuts to 13 characters; with the leading blank, each entry covers columns 33 to 46 and
  // erases whatever name stood there.
  name.resize(13, ' ');
  SetCursor(row, kNameColumn);
  WriteText(" " + name);
}

void DrawEntryNormal(int row, int entry) {
  SetNormalColors();
  DrawEntry(row, entry);
}

void DrawBar(const Chooser& chooser) {
  SetValueColors();
  DrawEntry(chooser.BarRow, chooser.Selected);
}

void DrawList(int firstEntry) {
  for (int i = 0; i < kVisibleNames; ++i) DrawEntryNormal(kFirstListRow + i, firstEntry + i);
}

void WriteAt(int row, int column, std::string_view text) {
  SetCursor(row, column);
  WriteText(text);
}

void DrawChooserFrame() {
  // The character is taken out of the converted text because the string constructor repeats a
  // single char; the frame's inside is 18 columns wide.
  const std::string line(18, "═"_dos[0]);
  SetAccentColors();
  WriteAt(9, 30, "╔"_dos);
  WriteText(line);
  WriteText("╗"_dos);
  WriteAt(10, 30, "║"_dos);
  SetSelectedColors();
  WriteText("\x18\x18");
  SetNormalColors();
  WriteText(" ");
  SetValueColors();
  WriteText(" Data  File ");
  SetNormalColors();
  WriteText(" ");
  SetSelectedColors();
  WriteText("\x19\x19");
  SetAccentColors();
  WriteText("║"_dos);
  for (int row : {11, 16}) {
    WriteAt(row, 30, "╠"_dos);
    WriteText(line);
    WriteText("╣"_dos);
  }
  for (int row = kFirstListRow; row <= kLastListRow; ++row) {
    WriteAt(row, 30, "║"_dos);
    WriteText(std::string(18, ' '));
    WriteText("║"_dos);
  }
  // Six blanks after the frame put the button at columns 37 to 42, where PollChooserMouse looks
  // for it.
  WriteAt(17, 30, "║      "_dos);
  SetNormalColors();
  WriteText("< OK >");
  SetAccentColors();
  WriteText("      ║"_dos);
  WriteAt(18, 30, "╚"_dos);
  WriteText(line);
  WriteText("╝"_dos);
}

void MoveToRow(Chooser& chooser, int clickedRow) {
  // Rows and entries advance together, so the row distance is also the entry distance: from entry
  // 6 on row 14, a click on row 12 means entry 4.
  const int target = chooser.Selected + (clickedRow - chooser.BarRow);
  // The row comes from a second pointer reading and may lie outside the list if the pointer moved
  // in between.
  if (clickedRow < kFirstListRow || clickedRow > kLastListRow) return;
  // With fewer files than rows, a click on a blank row below the last name is ignored.
  if (target > App().FileCount) return;
  HidePointer();
  DrawEntryNormal(chooser.BarRow, chooser.Selected);
  chooser.Selected = target;
  chooser.BarRow = clickedRow;
  DrawBar(chooser);
  ShowPointer();
}

void MoveUp(Chooser& chooser) {
  if (chooser.Selected > 1) {
    DrawEntryNormal(chooser.BarRow, chooser.Selected);
    --chooser.Selected;
    // Above the first row the bar stays put and the list scrolls instead, with the new entry at
    // the top.
    if (--chooser.BarRow < kFirstListRow) {
      chooser.BarRow = kFirstListRow;
      DrawList(chooser.Selected);
    }
  }
  DrawBar(chooser);
}

void MoveDown(Chooser& chooser) {
  if (chooser.Selected >= App().FileCount) return;
  DrawEntryNormal(chooser.BarRow, chooser.Selected);
  ++chooser.Selected;
  if (++chooser.BarRow > kLastListRow) {
    chooser.BarRow = kLastListRow;
    // The new entry becomes the last visible one: going from entry 4 on row 15 to entry 5 redraws
    // entries 2 to 5.
    DrawList(chooser.Selected - (kVisibleNames - 1));
  }
  DrawBar(chooser);
}

}  // namespace

void SelectDataFile() {
  // With no files the command does nothing, and the earlier selection is kept.
  if (App().FileCount == 0) return;
  FlushKeyboard();
  InitWindows();
  OpenWindow(1, WindowParams{.Inside = {10, 31, 17, 48},
                             .Colors = {.TextForeground = 7,
                                        .TextBackground = 0,
                                        .FrameForeground = 2,
                                        .FrameBackground = 1,
                                        .TitleColor = 15},
                             .Flags = {},
                             .Title = ""});
  ChooseDataFile();
  // Blanks after a short name erase what the field showed before.
  std::string field = App().SelectedFile;
  // Only short names are padded; a longer one is written in full.
  if (field.size() < kStatusFileWidth) field.resize(kStatusFileWidth, ' ');
  HidePointer();
  SetValueColors();
  SetCursor(21, 21);
  WriteLine(field);
  ShowPointer();
  CloseWindow(1);
}

void ChooseDataFile() {
  HidePointer();
  DrawChooserFrame();
  // This scan comes after SelectDataFile's check of the count, so the code below works from the
  // new FileCount.
  ScanDataFiles(App(), Pc().Drive);
  const int visible = App().FileCount < kVisibleNames ? App().FileCount : kVisibleNames;
  SetNormalColors();
  for (int i = 1; i <= visible; ++i) DrawEntry(kFirstListRow - 1 + i, i);
  Chooser chooser;
  DrawBar(chooser);
  ShowPointer();

  for (;;) {
    Key keystroke;
    ChooserMouse mouse;
    do {
      keystroke = ReadKey();
      mouse = PollChooserMouse();
    } while (keystroke.IsNone() && mouse.Button.IsNone() && mouse.ClickedRow == 0);
    // A clicked button wins over a key typed in the same round.
    const Key key = !mouse.Button.IsNone() ? mouse.Button : keystroke;

    // The row click is applied before the key, so an Enter that arrives with it selects the
    // clicked entry.
    if (mouse.ClickedRow != 0) MoveToRow(chooser, mouse.ClickedRow);
    HidePointer();
    if (key == keys::kUp) MoveUp(chooser);
    if (key == keys::kDown) MoveDown(chooser);
    ShowPointer();
    if (key == keys::kEnter) {
      // The selection changes here alone; moving the bar leaves SelectedFile as it was.
      App().SelectedFile = NameOf(chooser.Selected);
      return;
    }
  }
}

// The first reading decides which area the pointer is in and a second one whether the button is
// down. A press on the list gives a row, a press on a button gives a key, and otherwise both stay
// empty.
ChooserMouse PollChooserMouse() {
  const ColorScheme& c = App().Colors;
  ChooserMouse result;
  const PointerReading first = ReadPointer();
  if (Rect{17, 37, 17, 42}.Contains(first.Row, first.Column)) {
    if (ReadPointer().Left) {
      PressButton(17, 37, c.Ink, c.Paper, c.Paper, c.Ink, "< OK >");
      result.Button = keys::kEnter;
    }
  } else if (Rect{10, 31, 10, 32}.Contains(first.Row, first.Column) ||
             Rect{10, 47, 10, 48}.Contains(first.Row, first.Column)) {
    if (ReadPointer().Left) {
      const bool up = first.Column <= 32;
      PressButton(10, up ? 31 : 47, c.BrightInk, c.SelectPaper, c.Ink, c.Paper,
                  up ? "\x18\x18" : "\x19\x19");
      result.Button = up ? keys::kUp : keys::kDown;
    }
  } else if (first.Row >= kFirstListRow && first.Row <= kLastListRow) {
    const PointerReading again = ReadPointer();
    if (again.Left && again.Column >= kNameColumn && again.Column <= kNameColumn + 13) {
      result.ClickedRow = again.Row;
      // Holding the button down counts as one click, since the row is returned after the release.
      while (ReadPointer().Left) {
      }
    }
  }
  return result;
}

}  // namespace kx::inline dialogs
