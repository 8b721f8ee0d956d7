/*
 * Builds the menu bar from the command table, then polls it without end and runs what is chosen.
 * SetUpMenuBar registers the lines before CommandLoop polls them, and each choice reaches
 * RunCommand as a menu and item pair. A command that lets a failure escape is started again from
 * its beginning after "stay". The loop itself has no exit: the program stops through EndProgram,
 * as in ExitProgram.
 */
#include "shell/command_loop.h"

#include <string>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/calendar.h"
#include "dialogs/dialog_parts.h"
#include "dialogs/file_chooser.h"
#include "dialogs/keyboard_flush.h"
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

Key WaitForKey() {
  for (;;) {
    const Key key = ReadKey();
    if (!key.IsNone()) return key;
  }
}

void DeleteSelectedFile() {
  AppState& app = App();
  const std::string path = std::string(kDataDirectory) + app.SelectedFile;
  // Closing and deleting share one step, so a retry closes the files again before it deletes.
  RunStep([&path] {
    Pc().Drive.CloseAll();
    Pc().Drive.Delete(path);
  });
  // A step of its own, so a retry after a failed scan does not repeat the delete.
  RunStep([] { ScanDataFiles(App(), Pc().Drive); });
  // With the name empty, the commands that need a selection do nothing.
  app.SelectedFile.clear();
  SetCursor(21, 21);
  WriteStatusValue("No selection");
}

}  // namespace

void WriteStatusValue(std::string_view text) {
  HidePointer();
  SetValueColors();
  WriteLine(text);
  ShowPointer();
}

void SetUpMenuBar() {
  InitMenuBar();
  for (const MenuCommand& c : MenuCommands())
    RunStep([&c] { SetMenuItem(c.Menu, c.Item, ItemState::Enabled, c.Text, c.AccessKey); });
  // Titles and separators have no shortcut and are passed over.
  for (const MenuCommand& c : MenuCommands())
    if (!c.Shortcut.IsNone()) SetMenuShortcut(c.Menu, c.Item, c.Shortcut);
  LayoutMenuBar();
  if (App().IsColor != 0)
    SetMenuColors(0, 7, 4, 8, 15, 0, 12);
  else
    SetMenuColors(0, 7, 15, 8, 7, 0, 15);
  SetNormalColors();
  DrawMenuBar();
  ShowPointer();
}

void CommandLoop() {
  for (;;) {
    while (!PollMenu().ChoicePending) {
    }
    const MenuChoice choice = TakeMenuChoice();
    RunCommand(choice.Menu, choice.Item);
  }
}

void RunCommand(int menu, int item) {
  for (const MenuCommand& command : MenuCommands()) {
    if (command.Menu != menu || command.Item != item || command.Run == nullptr) continue;
    // A failure no step of the command caught still reaches the program handler; the windows
    // the command left open are closed first so the box and a retry start on the main screen.
    RunStep([&command] {
      try {
        command.Run();
      } catch (const RuntimeError&) {
        CloseWindow(0);
        throw;
      }
    });
    return;
  }
}

void DeleteDataFile() {
  AppState& app = App();
  // Drops keys typed ahead, so an earlier "d" cannot confirm the delete.
  FlushKeyboard();
  const int left = 17;
  // The first line is 35 characters plus the name, written from column 18: a name of 8 characters
  // ends it at 60, one short of right at 61.
  const int right = left + 36 + static_cast<int>(app.SelectedFile.size());
  InitWindows();
  OpenWindow(1, DialogWindow({12, left, 13, right}, 0));
  HidePointer();
  Pc().Text.SetForeground(app.Colors.Ink);
  SetCursor(12, left + 1);
  WriteLine("To delete " + app.SelectedFile + " you must hit the \"D\" key");
  SetCursor(13, left + 1);
  WriteLine("Any other key will abort");
  ShowPointer();
  const Key key = WaitForKey();
  if (key == Key::Character('d') || key == Key::Character('D')) DeleteSelectedFile();
  CloseWindow(1);
}

void ExitProgram() {
  HidePointer();
  SetInverseColors();
  ClearScreen();
  SetCursor(2, 3);
  WriteLine(kFarewell);
  EndProgram(0, std::string(kFarewell));
}

}  // namespace kx::inline shell
