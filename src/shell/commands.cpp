/*
 * Holds the menu table and the small functions its lines run. The report and delete functions
 * first check that a file is selected and otherwise do nothing. Reports get the file and dates as
 * a request built from the shared state, while the date commands change that state and rewrite the
 * status value. The help paragraphs hang on the same table, so a command's text, key, help and
 * action are kept together here.
 */
#include "shell/commands.h"

#include "dialogs/app_state.h"
#include "dialogs/calendar.h"
#include "dialogs/dialog_parts.h"
#include "dialogs/file_chooser.h"
#include "dialogs/keyboard_flush.h"
#include "reports/detailed_viewer.h"
#include "reports/printed_report.h"
#include "reports/simple_total.h"
#include "shell/command_loop.h"
#include "shell/help_about.h"

namespace kx::inline shell {

namespace {

bool HasSelection() { return !App().SelectedFile.empty(); }

// With no data files the chooser is not opened at all.
void SelectCommand() {
  if (App().FileCount != 0) SelectDataFile();
}

void DeleteCommand() {
  if (HasSelection()) DeleteDataFile();
}

void SimpleTotalCommand() {
  if (HasSelection()) ShowSimpleTotal(ChosenReport(App()));
}

void DetailedReportCommand() {
  if (!HasSelection()) return;
  // Drops keys typed ahead so that they do not act in the viewer; ShowSimpleTotal and
  // DeleteDataFile do this themselves.
  FlushKeyboard();
  ShowDetailedReport(ChosenReport(App()));
}

void PrinterCommand() {
  if (!HasSelection()) return;
  FlushKeyboard();
  PrintDetailedReport(ChosenReport(App()));
}

// PickDate leaves the cursor just after the label it rewrote.
void StartDateCommand() {
  // The state's own string is handed over, and the next line shows whatever it holds once the
  // picker returns.
  PickDate(1, App().StartDate);
  WriteStatusValue(ShortDate(App().StartDate));
}

void EndDateCommand() {
  PickDate(2, App().EndDate);
  WriteStatusValue(ShortDate(App().EndDate));
}

void HelpCommand() {
  FlushKeyboard();
  ShowHelp();
}

void AboutCommand() {
  FlushKeyboard();
  ShowAbout();
}

// Rows are screen rows and paragraphs share a page: on page 2 this one takes 6 to 10, delete 12
// and 13, dates 15 to 20, so a longer text means moving those below it.
constexpr HelpLine kSelectHelp[] = {
    {6, "Select file <F4>. If you have only one data file in C:\\KRONALYX, that "},
    {7, "file is selected automatically. If you have more than one, then you must"},
    {8, "select a file from the file box. Use up and down arrow keys or click on"},
    {9, "the arrow boxes or file name to move cursor. Hit enter or click on "},
    {10, "< OK > to select highlighted file."},
};
constexpr HelpLine kDeleteHelp[] = {
    {12, "Delete file <F5>. You must use the \"D\" key on the keyboard (no mouse) to"},
    {13, "delete the currently selected file. Hit any other key to abort."},
};
// Both dates share it; row 18 has coloured arrows in it and the help page writes it.
constexpr HelpLine kDatesHelp[] = {
    {15, "Select dates <F2> & <F3>. File searches will include all activity on and"},
    {16, "between these dates. At program startup, the end date is set to today"},
    {17, "and the start date is set to 30 days before. The arrow keys move the day"},
    {19, "on the calendar face to change the day. Hit enter or click on < OK >"},
    {20, "when finished."},
};
constexpr HelpLine kSimpleTotalHelp[] = {
    {6, "Simple total <F7>. Prints the total hours and minutes of program usage"},
    {7, "to the screen. No details are included."},
};
constexpr HelpLine kDetailedHelp[] = {
    {9, "Detailed report <F8>. Fills a text viewing box with details of program"},
    {10, "usage. Use PgUp, PgDn, up and down arrow keys, or click on arrow boxes"},
    {11, "to move through the data. Each click can show up to 10 more lines. Hit"},
    {12, "enter or click on < OK > to exit."},
};
constexpr HelpLine kPrinterHelp[] = {
    {14, "Detailed to printer <F9>. Sends a detailed report to the printer on"},
    {15, "LPT1:."},
};
// Row 17 puts this last of the paragraphs on page 3, although Exit comes before the reports in the
// table; rows 20 to 22 belong to the maker's lines.
constexpr HelpLine kExitHelp[] = {
    {17, "Exit program <F10>. Exit program back to DOS."},
};

using keys::FunctionKey;
// The key named in a text is only words and FunctionKey beside it sets the shortcut, so the two
// must be changed together. Set End Date has no help of its own because the paragraph under Set
// Start Date covers both.
constexpr MenuCommand kMenuCommands[] = {
    {1, 0, "File", 1},
    {1, 1, "Select Data File F4", 1, FunctionKey(4), {2, kSelectHelp}, SelectCommand},
    {1, 2, "Delete Data File F5", 1, FunctionKey(5), {2, kDeleteHelp}, DeleteCommand},
    {1, 3, "-", 1},
    {1, 4, "Exit F10", 2, FunctionKey(10), {3, kExitHelp}, ExitProgram},
    {2, 0, "Report", 1},
    {2, 1, "Simple Total F7", 1, FunctionKey(7), {3, kSimpleTotalHelp}, SimpleTotalCommand},
    {2, 2, "Detailed Report F8", 1, FunctionKey(8), {3, kDetailedHelp}, DetailedReportCommand},
    {2, 3, "Detailed to Printer F9", 13, FunctionKey(9), {3, kPrinterHelp}, PrinterCommand},
    {3, 0, "Date", 1},
    {3, 1, "Set Start Date F2", 5, FunctionKey(2), {2, kDatesHelp}, StartDateCommand},
    {3, 2, "Set End Date F3", 5, FunctionKey(3), {}, EndDateCommand},
    {4, 0, "Help", 1},
    {4, 1, "Help F1", 1, FunctionKey(1), {}, HelpCommand},
    {4, 2, "-", 1},
    {4, 3, "About F6", 1, FunctionKey(6), {}, AboutCommand},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const MenuCommand> MenuCommands() { return kMenuCommands; }

}  // namespace kx::inline shell
