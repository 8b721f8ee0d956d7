/*
 * Draws the three help pages and the about box, and runs each until Enter, Esc or a click on < OK
 * >. ShowHelp draws the frame and header once; after that TurnToPage rewrites only the page number
 * and the page's text. The mouse polls return keys, so a click takes the same path through the
 * loop as a keystroke. Positions are fixed screen cells, so the click areas must match the places
 * where the labels are written.
 */
#include "shell/help_about.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/dialog_parts.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "shell/commands.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"

namespace kx::inline shell {

namespace {

// The maker's contact block: the project's own placeholders. The lines are at most 20
// characters (the e-mail at most 22) so that the about box and help page 3 keep their widths.
constexpr std::string_view kMakerName = "Kronalyx developers";
constexpr std::string_view kMakerStreet = "1 Example Street";
constexpr std::string_view kMakerTown = "Exampleton EX 00000";
constexpr std::string_view kMakerMail = "kronalyx@example.org";

// Bytes 18 and 19 hex show as up and down arrows in code page 437; two of each fill the two cells
// of their click areas.
constexpr std::string_view kUpArrows = "\x18\x18";
constexpr std::string_view kDownArrows = "\x19\x19";
constexpr std::string_view kOk = "< OK >";

// The buttons the mouse works: on the help header, and on the about box.
constexpr Rect kHelpOk{4, 61, 4, 66};
// DrawHelpHeader must agree with these: it writes the up arrows at 69 and 70, two blanks, then the
// down arrows at 73 and 74.
constexpr Rect kHelpUp{4, 69, 4, 70};
constexpr Rect kHelpDown{4, 73, 4, 74};
// The button is on row 17, one below the row 16 that ShowAbout gives to DrawButtonBar.
constexpr Rect kAboutOk{17, 36, 17, 41};

constexpr HelpLine kPage1[] = {
    {6, "To navigate through these Help screens, click on the arrows in the upper"},
    {7, "right of the screen or use PgUp, PgDn, or the up & down arrows. To exit"},
    {8, "Help, click on < OK > or hit enter or Esc."},
    {10, "Program overview: Kronalyx is a two program package that will"},
    {11, "enable you to keep date and time records of DOS program usage. The first"},
    {12, "part of the package is a small program named K.COM. Specific"},
    {13, "instructions on how to use K.COM is included in the KRONALYX.DOC file"},
    {14, "that accompanies these programs. The program that you are now using"},
    {15, "reads date and time data that has been written to your C:\\KRONALYX "},
    {16, "subdirectory by K.COM."},
    {18, "Program usage: You can use the keyboard or a Microsoft compatible "},
    {19, "pointing device for program control. The Alt key activates the menu"},
    {20, "system. The menu can also be used with function keys. For example, F1"},
    {21, "will bring up these Help screens. The function key numbers are at the"},
    {22, "end of the menu selections."},
};

// Callers go on with WriteText from where this leaves the cursor when the colour changes within a
// row.
void WriteAt(int row, int column, std::string_view text) {
  SetCursor(row, column);
  WriteText(text);
}

void WriteLines(std::span<const HelpLine> lines) {
  for (const HelpLine& line : lines) WriteAt(line.Row, 4, line.Text);
}

// Pages 2 and 3 are the commands' own paragraphs, written from the top down.
void WriteCommandLines(int page) {
  std::vector<HelpLine> lines;
  for (const MenuCommand& command : MenuCommands())
    if (command.Help.Page == page)
      lines.insert(lines.end(), command.Help.Lines.begin(), command.Help.Lines.end());
  // Table order is not page order: Exit stands before Simple Total in the menus, but its row 17
  // puts it after row 6.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const HelpLine& a, const HelpLine& b) { return a.Row < b.Row; });
  WriteLines(lines);
}

// Fills row 18, which the dates paragraph leaves free, in pieces because the arrows need the
// selection colours.
void DrawArrowLine() {
  WriteAt(18, 4, "around while PgUp, PgDn, ");
  SetSelectedColors();
  WriteText(kUpArrows);
  SetNormalColors();
  WriteText(", and ");
  SetSelectedColors();
  WriteText(kDownArrows);
  SetNormalColors();
  WriteText(" change the month. You can also click");
}

void DrawMakerLines() {
  WriteAt(20, 4, " " + std::string(kMakerName));
  WriteAt(21, 4, std::string(22, ' ') + std::string(kMakerStreet));
  WriteAt(22, 4, std::string(22, ' ') + std::string(kMakerTown));
}

void OpenDialogWindow(int top, int left, int bottom, int right) {
  InitWindows();
  OpenWindow(1, DialogWindow({top, left, bottom, right}, 7));
}

void DrawHelpFrame() {
  SetColors(App().Colors.AccentInk, 7);
  // One joint, 74 bars and one joint make 76 cells from column 2 to 77, so the ends fall just
  // outside the window's columns 3 to 76.
  std::string separator{"╠"_dos};
  for (int i = 0; i < 74; ++i) separator += "═"_dos;
  separator += "╣"_dos;
  WriteAt(5, 2, separator);
  // The joints on row 5 replace cells of the separator, so they are written after it.
  for (int column : {58, 44, 34}) {
    WriteAt(3, column, "╦"_dos);
    WriteAt(4, column, "║"_dos);
    WriteAt(5, column, "╩"_dos);
  }
}

void DrawHelpHeader() {
  SetNormalColors();
  WriteAt(4, 8, "Kronalyx  Help");
  WriteAt(4, 36, ShortDate(Pc().TodayDate()));
  WriteAt(4, 46, "Page 1 of 3");
  WriteAt(4, 61, kOk);
  SetSelectedColors();
  WriteAt(4, 69, kUpArrows);
  SetNormalColors();
  WriteText("  ");
  SetSelectedColors();
  WriteText(kDownArrows);
}

void TurnToPage(int page) {
  HidePointer();
  SetNormalColors();
  // Replaces columns 50 to 52 of "Page 1 of 3", which starts at 46; the digit itself lands on 51.
  WriteAt(4, 50, " " + std::to_string(page) + " ");
  DrawHelpPage(page);
  ShowPointer();
}

void DrawAboutText() {
  std::string bar;
  for (int i = 0; i < 22; ++i) bar += "═"_dos;
  // 3 + 20 + 1 cells equal the 24 of the top and bottom edges, which are 22 bars and two corners.
  // resize also cuts a longer line, so the right edge stays in place.
  auto inBox = [](std::string_view line) {
    std::string padded(line);
    padded.resize(20, ' ');
    return std::string{"║  "_dos} + padded + std::string{"║"_dos};
  };
  // Padding to 22 cells from column 17 starts the box at column 39 on rows 11 to 15.
  auto left = [](std::string_view text) {
    std::string padded(text);
    padded.resize(22, ' ');
    return padded;
  };
  SetNormalColors();
  WriteAt(9, 17, "");
  WriteAt(10, 17, "If you find this program useful,");
  WriteAt(11, 17, left(" ") + std::string{"╔"_dos} + bar + std::string{"╗"_dos});
  WriteAt(12, 17, left("") + inBox(kMakerName));
  WriteAt(13, 17, left("Comments are welcome. ") + inBox(kMakerStreet));
  WriteAt(14, 17, left("Thank you.") + inBox(kMakerTown));
  WriteAt(15, 17, left(kMakerMail) + std::string{"╚"_dos} + bar + std::string{"╝"_dos});
}

}  // namespace

void ShowHelp() {
  int page = 1;
  OpenDialogWindow(4, 3, 22, 76);
  HidePointer();
  DrawHelpFrame();
  DrawHelpHeader();
  DrawHelpPage(page);
  ShowPointer();
  for (;;) {
    const Key key = NextKeyOrClick(PollHelpMouse);
    if (key == keys::kEnter || key == keys::kEscape) break;
    const bool back = key == keys::kPageUp || key == keys::kUp;
    const bool forward = key == keys::kPageDown || key == keys::kDown;
    // These tests keep page between 1 and 3; at either end the key is ignored and nothing is
    // redrawn.
    if (back && page != 1) TurnToPage(--page);
    if (forward && page != 3) TurnToPage(++page);
  }
  CloseWindow(1);
  ShowPointer();
}

void DrawHelpPage(int page) {
  // Pages fill different rows: page 1 writes rows 14 and 22 and page 2 does not, so the old text
  // has to go first.
  ClearPageArea();
  SetNormalColors();
  if (page == 1) WriteLines(kPage1);
  if (page == 2) {
    WriteCommandLines(2);
    DrawArrowLine();
  }
  if (page == 3) {
    WriteCommandLines(3);
    DrawMakerLines();
  }
}

Key PollHelpMouse() {
  const PointerReading pointer = ReadPointer();
  const ColorScheme& c = App().Colors;
  if (kHelpOk.Contains(pointer.Row, pointer.Column)) {
    // A pointer that rests on the button without a press gives no key, so the help loop goes on.
    if (!PressedOn(kHelpOk)) return {};
    PressButton(kHelpOk.Top, kHelpOk.Left, c.Ink, c.Paper, c.Paper, c.Ink, kOk);
    return keys::kEnter;
  }
  const bool up = kHelpUp.Contains(pointer.Row, pointer.Column);
  if (up || kHelpDown.Contains(pointer.Row, pointer.Column)) {
    // One flag picks the area, the label and the returned key, so the three cannot disagree.
    const Rect& arrows = up ? kHelpUp : kHelpDown;
    if (!PressedOn(arrows)) return {};
    PressButton(arrows.Top, arrows.Left, c.BrightInk, c.SelectPaper, c.Ink, c.Paper,
                up ? kUpArrows : kDownArrows);
    SetNormalColors();
    return up ? keys::kUp : keys::kDown;
  }
  return {};
}

void ShowAbout() {
  OpenDialogWindow(9, 16, 17, 63);
  HidePointer();
  SetColors(App().Colors.AccentInk, 7);
  DrawButtonBar(16, 16, 63, 36, kOk);
  DrawAboutText();
  ShowPointer();
  for (;;) {
    const Key key = NextKeyOrClick(PollAboutMouse);
    if (key == keys::kEnter || key == keys::kEscape) break;
  }
  CloseWindow(1);
}

Key PollAboutMouse() {
  const PointerReading pointer = ReadPointer();
  // PressedOn is asked only when the pointer is over the button.
  if (!kAboutOk.Contains(pointer.Row, pointer.Column) || !PressedOn(kAboutOk)) return {};
  const ColorScheme& c = App().Colors;
  PressButton(kAboutOk.Top, kAboutOk.Left, c.Ink, c.Paper, c.Paper, c.Ink, kOk);
  return keys::kEnter;
}

}  // namespace kx::inline shell
