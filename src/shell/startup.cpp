#include "shell/startup.h"

#include <string>
#include <string_view>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/program_dates.h"
#include "dialogs/session.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "shell/command_loop.h"
#include "usage/catalogue.h"

namespace kx::inline shell {

namespace {

constexpr std::string_view kBanner = "      Kronalyx 2.00  -  Program Usage Time Reporter     ";
static_assert(kBanner.size() == 56, "the banner must fill the panel between its joints");
static_assert(kBanner.find("Kronalyx " KRONALYX_VERSION " ") != std::string_view::npos,
              "--version, the package and the manual pages give the version the banner shows");

constexpr char kDarkShade = '\xB2';
constexpr char kMediumShade = '\xB1';

void WriteAt(Session& session, int row, int column, std::string_view text) {
  session.Pc.SetCursor(row, column);
  session.Pc.WriteText(text);
}

// A run of the panel's shadow: the medium shade in the shadow colours.
void ShadowAt(Session& session, int row, int column, int width) {
  SetShadowColors(session);
  WriteAt(session, row, column, std::string(static_cast<std::size_t>(width), kMediumShade));
}

// The same frame piece at the left and at the right end of a row.
void FrameAtBothEnds(Session& session, int row, std::string_view piece) {
  SetNormalColors(session);
  WriteAt(session, row, 3, piece);
  WriteAt(session, row, 70, piece);
}

void LongFrameRow(Session& session, int row, std::string_view left, std::string_view right) {
  SetNormalColors(session);
  WriteAt(session, row, 3, left);
  session.Pc.WriteText(std::string(60, '\xC4'));
  session.Pc.WriteText(right);
}

void DrawPanelTop(Session& session) {
  FrameAtBothEnds(session, 3, "┌─────┐"_dos);
  FrameAtBothEnds(session, 4, "│ ┌─┐ │"_dos);
  ShadowAt(session, 4, 10, 2);
  ShadowAt(session, 4, 77, 2);
  LongFrameRow(session, 5, "│ └─┤ ├"_dos, "┤ ├─┘ │"_dos);
  ShadowAt(session, 5, 77, 2);
  SetNormalColors(session);
  WriteAt(session, 6, 3, "└───┤ ├─┤"_dos);
  SetValueColors(session);
  session.Pc.WriteText(kBanner);
  SetNormalColors(session);
  session.Pc.WriteText("├─┤ ├───┘"_dos);
  ShadowAt(session, 6, 77, 2);
}

void DrawPanelMiddle(Session& session) {
  ShadowAt(session, 7, 5, 2);
  for (int row = 7; row <= 20; ++row) {
    SetNormalColors(session);
    WriteAt(session, row, 7, "│ │"_dos);
    session.Pc.WriteText(std::string(60, ' '));
    session.Pc.WriteText("│ │"_dos);
    ShadowAt(session, row, 73, row == 7 ? 6 : 2);
  }
}

void DrawStatusRow(Session& session) {
  SetNormalColors(session);
  WriteAt(session, 21, 3, "┌───┤ ├─┤"_dos);
  SetLabelColors(session);
  session.Pc.WriteText("    File:");
  SetValueColors(session);
  session.Pc.WriteText(std::string(16, ' '));
  SetLabelColors(session);
  session.Pc.WriteText("Start:");
  SetValueColors(session);
  session.Pc.WriteText(std::string(11, ' '));
  SetLabelColors(session);
  session.Pc.WriteText("End:");
  SetValueColors(session);
  session.Pc.WriteText(std::string(10, ' '));
  SetNormalColors(session);
  session.Pc.WriteText("├─┤ ├───┐"_dos);
}

void DrawPanelBottom(Session& session) {
  LongFrameRow(session, 22, "│ ┌─┤ ├"_dos, "┤ ├─┐ │"_dos);
  ShadowAt(session, 22, 77, 2);
  FrameAtBothEnds(session, 23, "│ └─┘ │"_dos);
  ShadowAt(session, 23, 10, 60);
  ShadowAt(session, 23, 77, 2);
  FrameAtBothEnds(session, 24, "└─────┘"_dos);
  ShadowAt(session, 24, 10, 2);
  ShadowAt(session, 24, 77, 2);
  // Row 25 is written without a new line, so the screen does not scroll.
  ShadowAt(session, 25, 5, 7);
  ShadowAt(session, 25, 72, 7);
}

void DrawPanelText(Session& session) {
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
  SetNormalColors(session);
  for (const auto& line : kLines) {
    session.Pc.SetCursor(line.Row, 12);
    session.Pc.WriteLine(line.Text);
  }
}

// Applies the start-up choice of file and shows it in the status line.
void ShowStartUpFile(Session& session) {
  AppState& app = session.App;
  SetValueColors(session);
  session.Pc.SetCursor(21, 21);
  if (app.FileCount == 0) {
    session.Pc.WriteText("No files");
  } else if (app.FileCount == 1) {
    app.SelectedFile = app.FileList[1];
    session.Pc.WriteText(app.SelectedFile);
  } else {
    app.SelectedFile.clear();
    session.Pc.WriteText("No selection");
  }
}

}  // namespace

void StartUp(Session& session) {
  AppState& app = session.App;
  app.FileList = {"", ""};
  app.CalendarGrid = {};
  const std::string today = session.Pc.Machine.TodayDate();
  app.StartDate = Julian2Date(Date2Julian(session, today) - 30);
  app.EndDate = today;
  session.Pc.Machine.SetTextMode();
  app.IsColor = static_cast<std::int16_t>(DetectColorDisplay(session));
  LoadColorScheme(session, app.IsColor);
  app.CalendarDay = DateDay(today);
  ScanDataFiles(session.App, session.Pc.Machine.Drive);
  DrawMainScreen(session);
  SetUpMenuBar(session);
  CommandLoop(session);
}

int DetectColorDisplay(Session& session) {
  constexpr std::uint8_t kMonochromePort = 0xB4;  // the monochrome adapter's 0x3B4
  return session.Pc.Machine.PeekByte(platform::kDisplayPortLowByte) == kMonochromePort ? 0 : 1;
}

void DrawMainScreen(Session& session) {
  SetInverseColors(session);
  session.Pc.ClearScreen();
  for (int row = 2; row <= platform::kScreenRows; ++row)
    WriteAt(session, row, 1, std::string(platform::kScreenColumns, kDarkShade));
  DrawTitlePanel(session);
  ShowStartUpFile(session);
  SetValueColors(session);
  WriteAt(session, 21, 43, ShortDate(session.App.StartDate));
  WriteAt(session, 21, 58, ShortDate(session.App.EndDate));
}

void DrawTitlePanel(Session& session) {
  DrawPanelTop(session);
  DrawPanelMiddle(session);
  DrawStatusRow(session);
  DrawPanelBottom(session);
  DrawPanelText(session);
}

}  // namespace kx::inline shell
