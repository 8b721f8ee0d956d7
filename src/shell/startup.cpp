/*
 * Brings the program from its start to the standing main screen, then hands control to the command
 * loop for good. StartUp fills the shared AppState with default dates, the display kind and the
 * data files found, and the drawing code reads it back from there. So the colour scheme must be
 * loaded before anything is drawn, and the files scanned before the status row is filled in.
 */
#include "shell/startup.h"

#include <string>
#include <string_view>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/program_dates.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "shell/command_loop.h"
#include "usage/catalogue.h"

namespace kx::inline shell {

namespace {

// Row 6 is 9 columns of frame (3 to 11), these 56 (12 to 67) and 9 more of frame (68 to 76);
// another length would push the right end off its column.
constexpr std::string_view kBanner = "      Kronalyx 2.00  -  Program Usage Time Reporter     ";
static_assert(kBanner.size() == 56, "the banner must fill the panel between its joints");
static_assert(kBanner.find("Kronalyx " KRONALYX_VERSION " ") != std::string_view::npos,
              "--version, the package and the manual pages give the version the banner shows");

constexpr char kDarkShade = '\xB2';
constexpr char kMediumShade = '\xB1';

void WriteAt(int row, int column, std::string_view text) {
  SetCursor(row, column);
  WriteText(text);
}

// A run of the panel's shadow: the medium shade in the shadow colours.
void ShadowAt(int row, int column, int width) {
  SetShadowColors();
  WriteAt(row, column, std::string(static_cast<std::size_t>(width), kMediumShade));
}

// The same frame piece at the left and at the right end of a row.
void FrameAtBothEnds(int row, std::string_view piece) {
  SetNormalColors();
  WriteAt(row, 3, piece);
  WriteAt(row, 70, piece);
}

// Two 7-column ends and 60 line characters cover columns 3 to 76, in line with the pieces of
// FrameAtBothEnds.
void LongFrameRow(int row, std::string_view left, std::string_view right) {
  SetNormalColors();
  WriteAt(row, 3, left);
  WriteText(std::string(60, '\xC4'));
  WriteText(right);
}

void DrawPanelTop() {
  FrameAtBothEnds(3, "┌─────┐"_dos);
  FrameAtBothEnds(4, "│ ┌─┐ │"_dos);
  ShadowAt(4, 10, 2);
  ShadowAt(4, 77, 2);
  LongFrameRow(5, "│ └─┤ ├"_dos, "┤ ├─┘ │"_dos);
  ShadowAt(5, 77, 2);
  SetNormalColors();
  WriteAt(6, 3, "└───┤ ├─┤"_dos);
  SetValueColors();
  WriteText(kBanner);
  SetNormalColors();
  WriteText("├─┤ ├───┘"_dos);
  ShadowAt(6, 77, 2);
}

void DrawPanelMiddle() {
  ShadowAt(7, 5, 2);
  for (int row = 7; row <= 20; ++row) {
    SetNormalColors();
    WriteAt(row, 7, "│ │"_dos);
    WriteText(std::string(60, ' '));
    WriteText("│ │"_dos);
    // The shadow lies two columns right and one row down. Row 7 is just below the right corner
    // box, so its shadow runs from 73 to 78; further down only the inner frame, ending at column
    // 72, casts one.
    ShadowAt(row, 73, row == 7 ? 6 : 2);
  }
}

// The label and value widths (9, 16, 6, 11, 4, 10) add up to the banner's 56. They also fix where
// the values begin: file at column 21, start date at 43, end date at 58. ShowStartUpFile and
// DrawMainScreen use those columns by number, so a width changed here must be followed there.
void DrawStatusRow() {
  SetNormalColors();
  WriteAt(21, 3, "┌───┤ ├─┤"_dos);
  SetLabelColors();
  WriteText("    File:");
  SetValueColors();
  WriteText(std::string(16, ' '));
  SetLabelColors();
  WriteText("Start:");
  SetValueColors();
  WriteText(std::string(11, ' '));
  SetLabelColors();
  WriteText("End:");
  SetValueColors();
  WriteText(std::string(10, ' '));
  SetNormalColors();
  WriteText("├─┤ ├───┐"_dos);
}

void DrawPanelBottom() {
  LongFrameRow(22, "│ ┌─┤ ├"_dos, "┤ ├─┐ │"_dos);
  ShadowAt(22, 77, 2);
  FrameAtBothEnds(23, "│ └─┘ │"_dos);
  ShadowAt(23, 10, 60);
  ShadowAt(23, 77, 2);
  FrameAtBothEnds(24, "└─────┘"_dos);
  ShadowAt(24, 10, 2);
  ShadowAt(24, 77, 2);
  // Row 25 is written without a new line, so the screen does not scroll.
  ShadowAt(25, 5, 7);
  ShadowAt(25, 72, 7);
}

void DrawPanelText() {
  static constexpr struct {
    int Row;
    std::string_view Text;
  } kLines[] = {
      {8, "A program to time the usage of other programs."},
      {10, "This program must be used in conjunction with K.COM to"},
      {11, "monitor the usage of the target program(s)."},
      {12, "See Help or KRONALYX.DOC."},
      {14, "HOW TO USE KRONALYX:"},
      {15, "(1) - Select data file to use."},
      {16, "(2) - Select start and end dates for report."},
      {17, "(3) - Select type of report to generate."},
      {19, "Use <ALT>, arrow keys, and <ENTER> for menu system."},
  };
  SetNormalColors();
  for (const auto& line : kLines) {
    SetCursor(line.Row, 12);
    WriteLine(line.Text);
  }
}

// Applies the start-up choice of file and shows it in the status line.
void ShowStartUpFile() {
  AppState& app = App();
  SetValueColors();
  SetCursor(21, 21);
  if (app.FileCount == 0) {
    WriteText("No files");
  } else if (app.FileCount == 1) {
    // The list counts from 1; a single file leaves nothing to choose, so it is selected at once.
    app.SelectedFile = app.FileList[1];
    WriteText(app.SelectedFile);
  } else {
    app.SelectedFile.clear();
    WriteText("No selection");
  }
}

}  // namespace

void StartUp() {
  AppState& app = App();
  app.FileList = {"", ""};
  app.CalendarGrid = {};
  const std::string today = Pc().TodayDate();
  // Going through a day number carries the 30 days back across month and year ends.
  app.StartDate = Julian2Date(Date2Julian(today) - 30);
  app.EndDate = today;
  Pc().SetTextMode();
  app.IsColor = static_cast<std::int16_t>(DetectColorDisplay());
  LoadColorScheme(app.IsColor);
  app.CalendarDay = DateDay(today);
  ScanDataFiles(App(), Pc().Drive);
  DrawMainScreen();
  SetUpMenuBar();
  CommandLoop();
}

int DetectColorDisplay() {
  constexpr std::uint8_t kMonochromePort = 0xB4;  // the monochrome adapter's 0x3B4
  // Any other low byte, such as 0xD4 of a colour adapter at 0x3D4, counts as colour.
  return Pc().PeekByte(platform::kDisplayPortLowByte) == kMonochromePort ? 0 : 1;
}

void DrawMainScreen() {
  SetInverseColors();
  ClearScreen();
  // Row 1 is left out because the menu bar is drawn there.
  for (int row = 2; row <= platform::kScreenRows; ++row)
    WriteAt(row, 1, std::string(platform::kScreenColumns, kDarkShade));
  DrawTitlePanel();
  ShowStartUpFile();
  SetValueColors();
  // The dates come after DrawTitlePanel, whose status row blanks both fields.
  WriteAt(21, 43, ShortDate(App().StartDate));
  WriteAt(21, 58, ShortDate(App().EndDate));
}

void DrawTitlePanel() {
  DrawPanelTop();
  DrawPanelMiddle();
  DrawStatusRow();
  DrawPanelBottom();
  DrawPanelText();
}

}  // namespace kx::inline shell
