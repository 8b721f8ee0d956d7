#include "dialogs/file_chooser.h"

#include <string>

#include "dialogs/app_state.h"
#include "dialogs/dialog_parts.h"
#include "dialogs/keyboard_flush.h"
#include "dialogs/session.h"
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

struct Chooser {
  int Selected = 1;  // entry number, from 1
  int BarRow = kFirstListRow;
};

// Entries past the catalogue read as empty, so a vanished list draws as blanks.
std::string NameOf(Session& session, int entry) {
  const AppState& app = session.App;
  if (entry < 1 || entry >= static_cast<int>(app.FileList.size())) return "";
  return app.FileList[static_cast<std::size_t>(entry)];
}

void DrawEntry(Session& session, int row, int entry) {
  std::string name = NameOf(session, entry);
  name.resize(13, ' ');
  session.Pc.SetCursor(row, kNameColumn);
  session.Pc.WriteText(" " + name);
}

void DrawEntryNormal(Session& session, int row, int entry) {
  SetNormalColors(session);
  DrawEntry(session, row, entry);
}

void DrawBar(Session& session, const Chooser& chooser) {
  SetValueColors(session);
  DrawEntry(session, chooser.BarRow, chooser.Selected);
}

void DrawList(Session& session, int firstEntry) {
  for (int i = 0; i < kVisibleNames; ++i)
    DrawEntryNormal(session, kFirstListRow + i, firstEntry + i);
}

void WriteAt(Session& session, int row, int column, std::string_view text) {
  session.Pc.SetCursor(row, column);
  session.Pc.WriteText(text);
}

void DrawChooserFrame(Session& session) {
  const std::string line(18, "═"_dos[0]);
  SetAccentColors(session);
  WriteAt(session, 9, 30, "╔"_dos);
  session.Pc.WriteText(line);
  session.Pc.WriteText("╗"_dos);
  WriteAt(session, 10, 30, "║"_dos);
  SetSelectedColors(session);
  session.Pc.WriteText("\x18\x18");
  SetNormalColors(session);
  session.Pc.WriteText(" ");
  SetValueColors(session);
  session.Pc.WriteText(" Data  File ");
  SetNormalColors(session);
  session.Pc.WriteText(" ");
  SetSelectedColors(session);
  session.Pc.WriteText("\x19\x19");
  SetAccentColors(session);
  session.Pc.WriteText("║"_dos);
  for (int row : {11, 16}) {
    WriteAt(session, row, 30, "╠"_dos);
    session.Pc.WriteText(line);
    session.Pc.WriteText("╣"_dos);
  }
  for (int row = kFirstListRow; row <= kLastListRow; ++row) {
    WriteAt(session, row, 30, "║"_dos);
    session.Pc.WriteText(std::string(18, ' '));
    session.Pc.WriteText("║"_dos);
  }
  WriteAt(session, 17, 30, "║      "_dos);
  SetNormalColors(session);
  session.Pc.WriteText("< OK >");
  SetAccentColors(session);
  session.Pc.WriteText("      ║"_dos);
  WriteAt(session, 18, 30, "╚"_dos);
  session.Pc.WriteText(line);
  session.Pc.WriteText("╝"_dos);
}

void MoveToRow(Session& session, Chooser& chooser, int clickedRow) {
  const int target = chooser.Selected + (clickedRow - chooser.BarRow);
  if (clickedRow < kFirstListRow || clickedRow > kLastListRow) return;
  if (target > session.App.FileCount) return;
  HidePointer(session);
  DrawEntryNormal(session, chooser.BarRow, chooser.Selected);
  chooser.Selected = target;
  chooser.BarRow = clickedRow;
  DrawBar(session, chooser);
  ShowPointer(session);
}

void MoveUp(Session& session, Chooser& chooser) {
  if (chooser.Selected > 1) {
    DrawEntryNormal(session, chooser.BarRow, chooser.Selected);
    --chooser.Selected;
    if (--chooser.BarRow < kFirstListRow) {
      chooser.BarRow = kFirstListRow;
      DrawList(session, chooser.Selected);
    }
  }
  DrawBar(session, chooser);
}

void MoveDown(Session& session, Chooser& chooser) {
  if (chooser.Selected >= session.App.FileCount) return;
  DrawEntryNormal(session, chooser.BarRow, chooser.Selected);
  ++chooser.Selected;
  if (++chooser.BarRow > kLastListRow) {
    chooser.BarRow = kLastListRow;
    DrawList(session, chooser.Selected - (kVisibleNames - 1));
  }
  DrawBar(session, chooser);
}

}  // namespace

void SelectDataFile(Session& session) {
  if (session.App.FileCount == 0) return;
  FlushKeyboard(session);
  InitWindows(session);
  OpenWindow(session, 1,
             WindowParams{.Inside = {10, 31, 17, 48},
                          .Colors = {.TextForeground = 7,
                                     .TextBackground = 0,
                                     .FrameForeground = 2,
                                     .FrameBackground = 1,
                                     .TitleColor = 15},
                          .Flags = {},
                          .Title = ""});
  ChooseDataFile(session);
  // Blanks after a short name erase what the field showed before.
  std::string field = session.App.SelectedFile;
  if (field.size() < kStatusFileWidth) field.resize(kStatusFileWidth, ' ');
  HidePointer(session);
  SetValueColors(session);
  session.Pc.SetCursor(21, 21);
  session.Pc.WriteLine(field);
  ShowPointer(session);
  CloseWindow(session, 1);
}

void ChooseDataFile(Session& session) {
  HidePointer(session);
  DrawChooserFrame(session);
  ScanDataFiles(session.App, session.Pc.Machine.Drive);
  const int visible = session.App.FileCount < kVisibleNames ? session.App.FileCount : kVisibleNames;
  SetNormalColors(session);
  for (int i = 1; i <= visible; ++i) DrawEntry(session, kFirstListRow - 1 + i, i);
  Chooser chooser;
  DrawBar(session, chooser);
  ShowPointer(session);

  for (;;) {
    Key keystroke;
    ChooserMouse mouse;
    do {
      keystroke = ReadKey(session);
      mouse = PollChooserMouse(session);
    } while (keystroke.IsNone() && mouse.Button.IsNone() && mouse.ClickedRow == 0);
    const Key key = !mouse.Button.IsNone() ? mouse.Button : keystroke;

    if (mouse.ClickedRow != 0) MoveToRow(session, chooser, mouse.ClickedRow);
    HidePointer(session);
    if (key == keys::kUp) MoveUp(session, chooser);
    if (key == keys::kDown) MoveDown(session, chooser);
    ShowPointer(session);
    if (key == keys::kEnter) {
      session.App.SelectedFile = NameOf(session, chooser.Selected);
      return;
    }
  }
}

ChooserMouse PollChooserMouse(Session& session) {
  const ColorScheme& c = session.App.Colors;
  ChooserMouse result;
  const PointerReading first = ReadPointer(session);
  if (Rect{17, 37, 17, 42}.Contains(first.Row, first.Column)) {
    if (ReadPointer(session).Left) {
      PressButton(session, 17, 37, c.Ink, c.Paper, c.Paper, c.Ink, "< OK >");
      result.Button = keys::kEnter;
    }
  } else if (Rect{10, 31, 10, 32}.Contains(first.Row, first.Column) ||
             Rect{10, 47, 10, 48}.Contains(first.Row, first.Column)) {
    if (ReadPointer(session).Left) {
      const bool up = first.Column <= 32;
      PressButton(session, 10, up ? 31 : 47, c.BrightInk, c.SelectPaper, c.Ink, c.Paper,
                  up ? "\x18\x18" : "\x19\x19");
      result.Button = up ? keys::kUp : keys::kDown;
    }
  } else if (first.Row >= kFirstListRow && first.Row <= kLastListRow) {
    const PointerReading again = ReadPointer(session);
    if (again.Left && again.Column >= kNameColumn && again.Column <= kNameColumn + 13) {
      result.ClickedRow = again.Row;
      while (ReadPointer(session).Left) {
      }
    }
  }
  return result;
}

}  // namespace kx::inline dialogs
