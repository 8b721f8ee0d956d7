#include "shell/command_loop.h"

#include <string>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/calendar.h"
#include "dialogs/dialog_parts.h"
#include "dialogs/file_chooser.h"
#include "dialogs/keyboard_flush.h"
#include "dialogs/session.h"
#include "platform/pc.h"
#include "reports/detailed_viewer.h"
#include "reports/printed_report.h"
#include "reports/recovery.h"
#include "reports/simple_total.h"
#include "shell/commands.h"
#include "shell/help_about.h"
#include "toolkit/menu.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"
#include "usage/catalogue.h"

namespace kx::inline shell {

namespace {

Key WaitForKey(Session& session) {
  for (;;) {
    const Key key = ReadKey(session);
    if (!key.IsNone()) return key;
  }
}

void DeleteSelectedFile(Session& session) {
  AppState& app = session.App;
  const std::string path = std::string(kDataDirectory) + app.SelectedFile;
  RunStep(session, [&] {
    session.Pc.Machine.Drive.CloseAll();
    session.Pc.Machine.Drive.Delete(path);
  });
  RunStep(session, [&] { ScanDataFiles(session.App, session.Pc.Machine.Drive); });
  app.SelectedFile.clear();
  session.Pc.SetCursor(21, 21);
  WriteStatusValue(session, "No selection");
}

}  // namespace

void WriteStatusValue(Session& session, std::string_view text) {
  HidePointer(session);
  SetValueColors(session);
  session.Pc.WriteLine(text);
  ShowPointer(session);
}

void SetUpMenuBar(Session& session) {
  InitMenuBar(session);
  for (const MenuCommand& c : MenuCommands())
    RunStep(session,
            [&] { SetMenuItem(session, c.Menu, c.Item, ItemState::Enabled, c.Text, c.AccessKey); });
  for (const MenuCommand& c : MenuCommands())
    if (!c.Shortcut.IsNone()) SetMenuShortcut(session, c.Menu, c.Item, c.Shortcut);
  LayoutMenuBar(session);
  if (session.App.IsColor != 0)
    SetMenuColors(session, 0, 7, 4, 8, 15, 0, 12);
  else
    SetMenuColors(session, 0, 7, 15, 8, 7, 0, 15);
  SetNormalColors(session);
  DrawMenuBar(session);
  ShowPointer(session);
}

void CommandLoop(Session& session) {
  for (;;) {
    while (!PollMenu(session).ChoicePending) {
    }
    const MenuChoice choice = TakeMenuChoice(session);
    RunCommand(session, choice.Menu, choice.Item);
  }
}

void RunCommand(Session& session, int menu, int item) {
  for (const MenuCommand& command : MenuCommands()) {
    if (command.Menu != menu || command.Item != item || command.Run == nullptr) continue;
    // A failure no step of the command caught still reaches the program handler; the windows
    // the command left open are closed first so the box and a retry start on the main screen.
    RunStep(session, [&] {
      try {
        command.Run(session);
      } catch (const RuntimeError&) {
        CloseWindow(session, 0);
        throw;
      }
    });
    return;
  }
}

void DeleteDataFile(Session& session) {
  AppState& app = session.App;
  FlushKeyboard(session);
  const int left = 17;
  const int right = left + 36 + static_cast<int>(app.SelectedFile.size());
  InitWindows(session);
  OpenWindow(session, 1, DialogWindow(session, {12, left, 13, right}, 0));
  HidePointer(session);
  session.Pc.Machine.Text.SetForeground(app.Colors.Ink);
  session.Pc.SetCursor(12, left + 1);
  session.Pc.WriteLine("To delete " + app.SelectedFile + " you must hit the \"D\" key");
  session.Pc.SetCursor(13, left + 1);
  session.Pc.WriteLine("Any other key will abort");
  ShowPointer(session);
  const Key key = WaitForKey(session);
  if (key == Key::Character('d') || key == Key::Character('D')) DeleteSelectedFile(session);
  CloseWindow(session, 1);
}

void ExitProgram(Session& session) {
  HidePointer(session);
  SetInverseColors(session);
  session.Pc.ClearScreen();
  session.Pc.SetCursor(2, 3);
  session.Pc.WriteLine(kFarewell);
  EndProgram(0, std::string(kFarewell));
}

}  // namespace kx::inline shell
