/*
 * Reads the counted uses of a period from a usage file into memory, then shows them ten to a page
 * in a text-mode window until Enter or Escape. ShowDetailedReport drives it: hide the pointer,
 * draw the frame, read the list, write the heading and first page, then browse. Clicks become the
 * same keys that the keyboard gives, so BrowsePages has one set of rules for both. Two guard
 * objects bring back the pointer and the covered screen when an exception cuts the report short.
 */
#include "reports/detailed_viewer.h"

#include <algorithm>
#include <new>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/dialog_parts.h"
#include "dialogs/session.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "reports/recovery.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"
#include "usage/report_texts.h"

namespace kx::inline reports {

namespace {

// Where the viewer's parts stand on the screen: one layout that draws the viewer, writes its
// entries and tells where a click lands.
struct ViewerLayout {
  Rect Inside;   // the window's inside; its frame lies one cell outside
  Rect Covered;  // the frame and the window's shadow
  Rect UpArrows;
  Rect DownArrows;
  Rect OkButton;
  Rect Heading;        // the file and its total, centred
  Rect PageIndicator;  // " 1 of 3 ", from its left
  Rect Entries;        // one row for each entry of a page, from the first column written
  // Columns of an entry's parts: the start date and time, the stop date and time, the length.
  int StartDateColumn, StartTimeColumn, StopDateColumn, StopTimeColumn, LengthColumn;
  // The columns a row's blanking covers: start, stop and length.
  int StartWidth, StopWidth, LengthWidth;
};

// Rectangles are top, left, bottom, right, in screen cells. Entries spans rows 11 to 20, which
// makes the 10 entries of a page. The frame takes rows 5 to 23 and columns 20 to 58; Covered goes
// one row and two columns further for the shadow. The row strings in DrawViewerFrame have the
// column rules typed in, at columns 34 and 48, so a change of columns here needs the same change
// there.
constexpr ViewerLayout kLayout = {
    .Inside = {6, 21, 22, 57},
    .Covered = {5, 20, 24, 60},
    .UpArrows = {6, 21, 6, 22},
    .DownArrows = {6, 56, 6, 57},
    .OkButton = {22, 36, 22, 41},
    .Heading = {6, 21, 6, 56},
    .PageIndicator = {22, 21, 22, 35},
    .Entries = {11, 22, 20, 56},
    .StartDateColumn = 22,
    .StartTimeColumn = 28,
    .StopDateColumn = 36,
    .StopTimeColumn = 42,
    .LengthColumn = 49,
    .StartWidth = 11,
    .StopWidth = 11,
    .LengthWidth = 8,
};

// Entries on a page: one a row.
constexpr int kEntriesPerPage = kLayout.Entries.Bottom - kLayout.Entries.Top + 1;
constexpr int kFirstEntryRow = kLayout.Entries.Top;
constexpr std::string_view kUpArrows = "↑↑"_dos;
constexpr std::string_view kDownArrows = "↓↓"_dos;
constexpr std::string_view kOk = "< OK >";

// Hides the pointer for the viewer's drawing and shows it again exactly once, however the
// viewer ends.
class PointerHidden {
 public:
  explicit PointerHidden(Session& session) : Shown(session) { HidePointer(Shown); }
  ~PointerHidden() { Show(); }
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;
  void Show() {
    if (Hidden) ShowPointer(Shown);
    Hidden = false;
  }

 private:
  Session& Shown;
  bool Hidden = true;
};

// The viewer's window. A device-error box over it makes the toolkit forget it (the box starts
// with InitWindows), so what the window covered is also kept here and put back on closing.
class ViewerWindow {
 public:
  // Under copies the screen in the initializer list, before DrawViewerFrame changes a cell.
  ViewerWindow(Session& session, const ReportRequest& request)
      : Shown(session), Under(session.Pc.Machine.Screen) {
    DrawViewerFrame(Shown, request);
  }
  ~ViewerWindow() { Close(); }
  ViewerWindow(const ViewerWindow&) = delete;
  ViewerWindow& operator=(const ViewerWindow&) = delete;
  // May be called twice: IsOpen drops before any work, so the destructor does nothing after an
  // earlier Close, even one that threw halfway.
  void Close() {
    if (!IsOpen) return;
    IsOpen = false;
    CloseWindow(Shown, 1);
    HidePointer(Shown);
    const Rect& covered = kLayout.Covered;
    for (int row = covered.Top; row <= covered.Bottom; ++row)
      for (int column = covered.Left; column <= covered.Right; ++column)
        Shown.Pc.Machine.Screen.At(row, column) = Under.At(row, column);
    ShowPointer(Shown);
  }

 private:
  Session& Shown;
  platform::ScreenMemory Under;
  bool IsOpen = true;
};

void WriteAt(Session& session, int row, int column, std::string_view text) {
  session.Pc.SetCursor(row, column);
  session.Pc.WriteText(text);
}

// Exactly 5 characters: only an invalid record gives a longer or shorter piece.
std::string Fit5(std::string text) {
  text.resize(5, ' ');
  return text;
}

std::string EntryDate(const UsageMoment& moment) {
  return PadZero2(NumberText(moment.Day)) + ShortMonthName(NumberText(moment.Month));
}

template <class Step>
void WithMemoryAsError(Step&& step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    throw RuntimeError{error_code::kOutOfMemory};
  }
}

ViewerList ReadViewerList(Session& session, const ReportRequest& request) {
  UsageFile file = RunStep(
      session, [&] { return OpenUsageFile(session.Pc.Machine.Drive, request.SelectedFile); });
  ViewerList list;
  // Room for every record in the file is taken at once, though the period may count fewer, so a
  // lack of memory shows before the records are read.
  RunStep(session, [&] { WithMemoryAsError([&] { list.Entries.reserve(file.RecordCount()); }); });
  const ReportPeriod period = PeriodOf(session, request);
  VisitCountedRecords(
      file, period,
      [&](const CountedRecord& counted) {
        // The new sum is worked out first and stored last: if AddMinutes or push_back throws, Sum
        // and Entries both stay as they were and still match.
        const std::int32_t sum = AddMinutes(list.Sum, counted.Minutes);
        WithMemoryAsError([&] { list.Entries.push_back({counted.Record, counted.Minutes}); });
        list.Sum = sum;
      },
      RecordStep{session});
  file.Close();
  return list;
}

int EntryCount(const ViewerList& list) { return static_cast<int>(list.Entries.size()); }

// Rounds up: 10 entries make 1 page, 11 make 2, none make 0.
int PageCount(const ViewerList& list) {
  const int n = EntryCount(list);
  return n / kEntriesPerPage + (n % kEntriesPerPage != 0 ? 1 : 0);
}

// Blanks only the three text areas, columns 22 to 32, 36 to 46 and 49 to 56, so the column rules
// between them stay.
void EmptyViewerRow(Session& session, int row) {
  SetNormalColors(session);
  WriteAt(session, row, kLayout.StartDateColumn, std::string(kLayout.StartWidth, ' '));
  WriteAt(session, row, kLayout.StopDateColumn, std::string(kLayout.StopWidth, ' '));
  WriteAt(session, row, kLayout.LengthColumn, std::string(kLayout.LengthWidth, ' '));
}

// Rewrites all ten rows, since a short last page would otherwise leave entries of the page before
// it standing. With 23 entries, page 3 has first = 21: rows 11 to 13 show entries 21 to 23 and
// rows 14 to 20 are blanked.
void ShowPage(Session& session, const ViewerList& list, int page) {
  const int first = kEntriesPerPage * (page - 1) + 1;
  for (int i = 0; i < kEntriesPerPage; ++i) {
    if (first + i <= EntryCount(list))
      ShowViewerEntry(session, list, first + i, kFirstEntryRow + i);
    else
      EmptyViewerRow(session, kFirstEntryRow + i);
  }
}

// The blank at the end matters when the page number loses a digit: going from " 10 of 12 " to " 9
// of 12 ", it wipes the last digit of the longer text.
void WritePageIndicator(Session& session, int page, int pageCount) {
  SetNormalColors(session);
  WriteAt(session, kLayout.PageIndicator.Top, kLayout.PageIndicator.Left,
          " " + NumberText(page) + " of " + NumberText(pageCount) + " ");
}

// Expects page 1 to be on the screen already. Paging stops at both ends: with 23 entries, Down
// works on page 2, as 20 < 23, but not on page 3, as 30 is more. Other keys are ignored.
void BrowsePages(Session& session, const ViewerList& list) {
  const int pageCount = PageCount(list);
  int page = 1;
  for (;;) {
    const Key key = NextKeyOrClick(session, [&] { return PollViewerMouse(session); });
    if (key == keys::kEnter || key == keys::kEscape) return;
    const bool up = key == keys::kUp || key == keys::kPageUp;
    const bool down = key == keys::kDown || key == keys::kPageDown;
    if (up && EntryCount(list) > kEntriesPerPage && page > 1) {
      ShowPage(session, list, --page);
      WritePageIndicator(session, page, pageCount);
    } else if (down && page * kEntriesPerPage < EntryCount(list)) {
      ShowPage(session, list, ++page);
      WritePageIndicator(session, page, pageCount);
    }
  }
}

void WriteAt(Session& session, const Rect& place, std::string_view text) {
  WriteAt(session, place.Top, place.Left, text);
}

}  // namespace

// Each of the four pieces is forced to 5 characters, so text has exactly the 20 that copy_n reads,
// even from an invalid record. ShowViewerEntry cuts them apart again at 0, 5, 10 and 15.
ViewerEntry MakeViewerEntry(const CountedRecord& counted) {
  const UsageMoment start = StartMoment(counted.Record);
  const UsageMoment stop = StopMoment(counted.Record);
  const std::string text = Fit5(EntryDate(start)) + Fit5(ClockText(start.Hour, start.Minute)) +
                           Fit5(EntryDate(stop)) + Fit5(ClockText(stop.Hour, stop.Minute));
  ViewerEntry entry;
  std::copy_n(text.begin(), entry.Text.size(), entry.Text.begin());
  const HoursAndMinutes length = SplitMinutes(counted.Minutes);
  entry.Hours = length.Hours;
  entry.Minutes = length.Minutes;
  return entry;
}

std::string ViewerHeading(std::string_view selectedFile, std::int32_t sumOfMinutes) {
  const HoursAndMinutes total = SplitMinutes(sumOfMinutes);
  return " " + std::string(selectedFile) + "  " + NumberText(total.Hours) + " hr " +
         NumberText(total.Minutes) + " min ";
}

std::string ViewerLength(std::int32_t hours, std::int32_t minutes) {
  // Cut to 4 characters so that 4 - size() below cannot wrap round to a huge count. 12 hours 5
  // minutes give "  12:05", 7 minutes alone "    :07".
  std::string hoursText = hours == 0 ? "" : NumberText(hours).substr(0, 4);
  hoursText.insert(0, 4 - hoursText.size(), ' ');
  return hoursText + ":" + PadZero2(NumberText(minutes));
}

void DrawViewerFrame(Session& session, const ReportRequest& request) {
  const AppState& app = session.App;
  SetAccentColors(session);
  InitWindows(session);
  OpenWindow(session, 1,
             WindowParams{.Inside = kLayout.Inside,
                          .Colors = {.TextForeground = 7,
                                     .TextBackground = app.Colors.AccentInk,
                                     .FrameForeground = app.Colors.AccentInk,
                                     .FrameBackground = app.Colors.Paper,
                                     .TitleColor = 15},
                          .Flags = {},
                          .Title = ""});
  SetAccentColors(session);
  // The frame around the inside; two heading rows and a line above the entries, a line and the
  // page row below them.
  const Rect& inside = kLayout.Inside;
  const int top = inside.Top - 1, left = inside.Left - 1, right = inside.Right + 1;
  const int headings = kLayout.Entries.Top - 3;
  std::string across;
  for (int column = inside.Left; column <= inside.Right; ++column) across += "═"_dos;
  WriteAt(session, top, left, std::string("╔"_dos) + across + std::string("╗"_dos));
  WriteAt(session, inside.Top, left, "║"_dos);
  WriteAt(session, inside.Top, right, "║"_dos);
  WriteAt(session, headings - 1, left, "╠═════════════╦═════════════╦═════════╣"_dos);
  WriteAt(session, headings, left, "║    Start    ║     End     ║         ║"_dos);
  WriteAt(session, headings + 1, left, "║             ║             ║ Hrs:Min ║"_dos);
  WriteAt(session, headings + 2, left, "╠═════════════╬═════════════╬═════════╣"_dos);
  for (int row = kLayout.Entries.Top; row <= kLayout.Entries.Bottom; ++row)
    WriteAt(session, row, left, "║             ║             ║         ║"_dos);
  WriteAt(session, kLayout.Entries.Bottom + 1, left, "╠═════════════╩═════════════╩═════════╣"_dos);
  WriteAt(session, kLayout.PageIndicator.Top, left, "║                                     ║"_dos);
  WriteAt(session, inside.Bottom + 1, left, std::string("╚"_dos) + across + std::string("╝"_dos));
  SetSelectedColors(session);
  WriteAt(session, kLayout.UpArrows, kUpArrows);
  WriteAt(session, kLayout.DownArrows, kDownArrows);
  SetNormalColors(session);
  // Written over the same cells that the frame rows filled in accent colours, now in the normal
  // ones: 22 + 3 = 25 is the column where "Start" already stands.
  WriteAt(session, headings, kLayout.StartDateColumn + 3, "Start");
  WriteAt(session, headings, kLayout.StopDateColumn + 4, "End");
  WriteAt(session, headings + 1, kLayout.StartDateColumn + 2, ShortDate(request.StartDate));
  WriteAt(session, headings + 1, kLayout.StopDateColumn + 2, ShortDate(request.EndDate));
  WriteAt(session, headings + 1, kLayout.LengthColumn + 1, "Hrs:Min");
  WriteAt(session, kLayout.OkButton, kOk);
}

// entryNumber must lie between 1 and the number of entries, as the index is not checked; both
// callers keep to that. The cell between a date and its time is not written and keeps the frame's
// blank.
void ShowViewerEntry(Session& session, const ViewerList& list, int entryNumber, int row) {
  const ViewerRecord& record = list.Entries[static_cast<std::size_t>(entryNumber - 1)];
  CountedRecord counted;
  counted.Record = record.Record;
  counted.Minutes = record.Minutes;
  const ViewerEntry entry = MakeViewerEntry(counted);
  const std::string_view text(entry.Text.data(), entry.Text.size());
  SetNormalColors(session);
  WriteAt(session, row, kLayout.StartDateColumn, text.substr(0, 5));
  WriteAt(session, row, kLayout.StartTimeColumn, text.substr(5, 5));
  WriteAt(session, row, kLayout.StopDateColumn, text.substr(10, 5));
  WriteAt(session, row, kLayout.StopTimeColumn, text.substr(15, 5));
  WriteAt(session, row, kLayout.LengthColumn, ViewerLength(entry.Hours, entry.Minutes));
}

Key PollViewerMouse(Session& session) {
  const ColorScheme& colors = session.App.Colors;
  PointerReading at = ReadPointer(session);
  // Left as made, this is the answer for no key: the pointer is off the buttons, or the button
  // under it is not pressed.
  Key code;
  const Rect& ok = kLayout.OkButton;
  if (ok.Contains(at.Row, at.Column)) {
    if (PressedOn(session, ok)) {
      PressButton(session, ok.Top, ok.Left, colors.Ink, colors.Paper, colors.Paper, colors.Ink,
                  kOk);
      return keys::kEnter;
    }
  }
  const bool onUp = kLayout.UpArrows.Contains(at.Row, at.Column);
  const bool onDown = kLayout.DownArrows.Contains(at.Row, at.Column);
  // Past this line the pointer is on one of the two arrow pairs, so onUp alone picks the
  // rectangle, the text and the key.
  if (!onUp && !onDown) return code;
  const Rect& arrows = onUp ? kLayout.UpArrows : kLayout.DownArrows;
  if (!PressedOn(session, arrows)) return code;
  PressButton(session, arrows.Top, arrows.Left, colors.BrightInk, colors.SelectPaper, colors.Ink,
              colors.Paper, onUp ? kUpArrows : kDownArrows);
  SetNormalColors(session);
  return onUp ? keys::kUp : keys::kDown;
}

void ShowDetailedReport(Session& session, const ReportRequest& request) {
  RunReport(session, [&] {
    // Declared before the window and so destroyed after it: on an exception the covered cells are
    // put back first, and only then does the pointer return.
    PointerHidden pointer(session);
    ViewerWindow window(session, request);
    const ViewerList list = ReadViewerList(session, request);
    const std::string heading = ViewerHeading(request.SelectedFile, list.Sum);
    SetValueColors(session);
    const Rect& place = kLayout.Heading;
    const int width = place.Right - place.Left + 1;
    // Centres the heading in its 36 columns: " EDITOR.KXD  12 hr 5 min " has 25 characters, so (36
    // - 25) / 2 = 5 and it starts at column 26, clear of the up arrows in 21 and 22.
    WriteAt(session, place.Top, (width - static_cast<int>(heading.size())) / 2 + place.Left,
            heading);
    SetNormalColors(session);
    for (int i = 1; i <= std::min(EntryCount(list), kEntriesPerPage); ++i)
      ShowViewerEntry(session, list, i, kFirstEntryRow + i - 1);
    WritePageIndicator(session, 1, PageCount(list));
    pointer.Show();
    BrowsePages(session, list);
    // An exception from Close can still reach RunReport from here; out of the destructor it would
    // end the program.
    window.Close();
  });
}

}  // namespace kx::inline reports
