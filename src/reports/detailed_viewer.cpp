#include "reports/detailed_viewer.h"

#include <algorithm>
#include <new>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/dialog_parts.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "reports/recovery.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"
#include "usage/report_texts.h"

namespace kx {

namespace {

constexpr int kFirstEntryRow = 11;
constexpr int kEntriesPerPage = 10;
constexpr std::string_view kUpArrows = "↑↑"_dos;
constexpr std::string_view kDownArrows = "↓↓"_dos;

// The cells the viewer's frame and its window's shadow cover.
constexpr int kCoverTop = 5, kCoverBottom = 24, kCoverLeft = 20, kCoverRight = 60;

// Hides the pointer for the viewer's drawing and shows it again exactly once, however the
// viewer ends.
class PointerHidden {
 public:
  PointerHidden() { HidePointer(); }
  ~PointerHidden() { Show(); }
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;
  void Show() {
    if (Hidden) ShowPointer();
    Hidden = false;
  }

 private:
  bool Hidden = true;
};

// The viewer's window. A device-error box over it makes the toolkit forget it (the box starts
// with InitWindows), so what the window covered is also kept here and put back on closing.
class ViewerWindow {
 public:
  explicit ViewerWindow(const ReportRequest& request) : Under(Pc().Screen) {
    DrawViewerFrame(request);
  }
  ~ViewerWindow() { Close(); }
  ViewerWindow(const ViewerWindow&) = delete;
  ViewerWindow& operator=(const ViewerWindow&) = delete;
  void Close() {
    if (!IsOpen) return;
    IsOpen = false;
    CloseWindow(1);
    HidePointer();
    for (int row = kCoverTop; row <= kCoverBottom; ++row)
      for (int column = kCoverLeft; column <= kCoverRight; ++column)
        Pc().Screen.At(row, column) = Under.At(row, column);
    ShowPointer();
  }

 private:
  platform::ScreenMemory Under;
  bool IsOpen = true;
};

void WriteAt(int row, int column, std::string_view text) {
  SetCursor(row, column);
  WriteText(text);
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

ViewerList ReadViewerList(const ReportRequest& request) {
  UsageFile file = RunStep([&] { return OpenUsageFile(Pc().Drive, request.SelectedFile); });
  ViewerList list;
  RunStep([&] { WithMemoryAsError([&] { list.Entries.reserve(file.RecordCount()); }); });
  const ReportPeriod period = PeriodOf(request);
  VisitCountedRecords(
      file, period,
      [&](const CountedRecord& counted) {
        const std::int32_t sum = AddMinutes(list.Sum, counted.Minutes);
        WithMemoryAsError([&] { list.Entries.push_back(MakeViewerEntry(counted)); });
        list.Sum = sum;
      },
      RecordStep{});
  file.Close();
  return list;
}

int EntryCount(const ViewerList& list) { return static_cast<int>(list.Entries.size()); }

int PageCount(const ViewerList& list) {
  const int n = EntryCount(list);
  return n / kEntriesPerPage + (n % kEntriesPerPage != 0 ? 1 : 0);
}

void EmptyViewerRow(int row) {
  SetNormalColors();
  WriteAt(row, 22, std::string(11, ' '));
  WriteAt(row, 36, std::string(11, ' '));
  WriteAt(row, 49, std::string(8, ' '));
}

void ShowPage(const ViewerList& list, int page) {
  const int first = kEntriesPerPage * (page - 1) + 1;
  for (int i = 0; i < kEntriesPerPage; ++i) {
    if (first + i <= EntryCount(list))
      ShowViewerEntry(list, first + i, kFirstEntryRow + i);
    else
      EmptyViewerRow(kFirstEntryRow + i);
  }
}

void WritePageIndicator(int page, int pageCount) {
  SetNormalColors();
  WriteAt(22, 21, " " + NumberText(page) + " of " + NumberText(pageCount) + " ");
}

void BrowsePages(const ViewerList& list) {
  const int pageCount = PageCount(list);
  int page = 1;
  for (;;) {
    const Key key = NextKeyOrClick(PollViewerMouse);
    if (key == keys::kEnter || key == keys::kEscape) return;
    const bool up = key == keys::kUp || key == keys::kPageUp;
    const bool down = key == keys::kDown || key == keys::kPageDown;
    if (up && EntryCount(list) > kEntriesPerPage && page > 1) {
      ShowPage(list, --page);
      WritePageIndicator(page, pageCount);
    } else if (down && page * kEntriesPerPage < EntryCount(list)) {
      ShowPage(list, ++page);
      WritePageIndicator(page, pageCount);
    }
  }
}

// True when the pointer, read again, is still on row, columns first to last, with the left
// button down.
bool PressedOn(int row, int first, int last) {
  const PointerReading again = ReadPointer();
  return again.Left && again.Row == row && again.Column >= first && again.Column <= last;
}

}  // namespace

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
  std::string hoursText = hours == 0 ? "" : NumberText(hours).substr(0, 4);
  hoursText.insert(0, 4 - hoursText.size(), ' ');
  return hoursText + ":" + PadZero2(NumberText(minutes));
}

void DrawViewerFrame(const ReportRequest& request) {
  const AppState& app = App();
  SetAccentColors();
  InitWindows();
  OpenWindow(1, 6, 21, 22, 57, 7, app.Colors.AccentInk, app.Colors.AccentInk, app.Colors.Paper, 15,
             0, 0, 0, 0, 0, "");
  SetAccentColors();
  std::string across;
  for (int i = 0; i < 37; ++i) across += "═"_dos;
  WriteAt(5, 20, std::string("╔"_dos) + across + std::string("╗"_dos));
  WriteAt(6, 20, "║"_dos);
  WriteAt(6, 58, "║"_dos);
  WriteAt(7, 20, "╠═════════════╦═════════════╦═════════╣"_dos);
  WriteAt(8, 20, "║    Start    ║     End     ║         ║"_dos);
  WriteAt(9, 20, "║             ║             ║ Hrs:Min ║"_dos);
  WriteAt(10, 20, "╠═════════════╬═════════════╬═════════╣"_dos);
  for (int row = kFirstEntryRow; row < kFirstEntryRow + kEntriesPerPage; ++row)
    WriteAt(row, 20, "║             ║             ║         ║"_dos);
  WriteAt(21, 20, "╠═════════════╩═════════════╩═════════╣"_dos);
  WriteAt(22, 20, "║                                     ║"_dos);
  WriteAt(23, 20, std::string("╚"_dos) + across + std::string("╝"_dos));
  SetSelectedColors();
  WriteAt(6, 21, kUpArrows);
  WriteAt(6, 56, kDownArrows);
  SetNormalColors();
  WriteAt(8, 25, "Start");
  WriteAt(8, 40, "End");
  WriteAt(9, 24, ShortDate(request.StartDate));
  WriteAt(9, 38, ShortDate(request.EndDate));
  WriteAt(9, 50, "Hrs:Min");
  WriteAt(22, 36, "< OK >");
}

void ShowViewerEntry(const ViewerList& list, int entryNumber, int row) {
  const ViewerEntry& entry = list.Entries[static_cast<std::size_t>(entryNumber - 1)];
  const std::string_view text(entry.Text.data(), entry.Text.size());
  SetNormalColors();
  WriteAt(row, 22, text.substr(0, 5));
  WriteAt(row, 28, text.substr(5, 5));
  WriteAt(row, 36, text.substr(10, 5));
  WriteAt(row, 42, text.substr(15, 5));
  WriteAt(row, 49, ViewerLength(entry.Hours, entry.Minutes));
}

Key PollViewerMouse() {
  const ColorScheme& colors = App().Colors;
  PointerReading at = ReadPointer();
  Key code;
  if (at.Row == 22 && at.Column >= 36 && at.Column <= 41) {
    if (PressedOn(22, 36, 41)) {
      PressButton(22, 36, colors.Ink, colors.Paper, colors.Paper, colors.Ink, "< OK >");
      return keys::kEnter;
    }
  }
  if (at.Row != 6) return code;
  const bool onUp = at.Column >= 21 && at.Column <= 22;
  const bool onDown = at.Column >= 56 && at.Column <= 57;
  if (!onUp && !onDown) return code;
  const int first = onUp ? 21 : 56;
  if (!PressedOn(6, first, first + 1)) return code;
  PressButton(6, first, colors.BrightInk, colors.SelectPaper, colors.Ink, colors.Paper,
              onUp ? kUpArrows : kDownArrows);
  SetNormalColors();
  return onUp ? keys::kUp : keys::kDown;
}

void ShowDetailedReport(const ReportRequest& request) {
  RunReport([&] {
    PointerHidden pointer;
    ViewerWindow window(request);
    const ViewerList list = ReadViewerList(request);
    const std::string heading = ViewerHeading(request.SelectedFile, list.Sum);
    SetValueColors();
    WriteAt(6, (36 - static_cast<int>(heading.size())) / 2 + 21, heading);
    SetNormalColors();
    for (int i = 1; i <= std::min(EntryCount(list), kEntriesPerPage); ++i)
      ShowViewerEntry(list, i, kFirstEntryRow + i - 1);
    WritePageIndicator(1, PageCount(list));
    pointer.Show();
    BrowsePages(list);
    window.Close();
  });
}

}  // namespace kx
