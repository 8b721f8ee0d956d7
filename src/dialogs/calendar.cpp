/*
 * Lets the user pick a day on a month grid, by keyboard or mouse, until Enter or the OK button
 * ends the loop in PickDate. Keys and clicked buttons go through MoveFor, which works out a new
 * date; a click on a day changes the date inside the mouse poll and yields no key. The shared
 * application record carries the state between the parts: CalendarDay must be set before
 * DrawMonth, which highlights it, and DrawMonth fills CalendarGrid, from which ClickDay reads the
 * day under the pointer.
 */
#include "dialogs/calendar.h"

#include <optional>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/dialog_parts.h"
#include "dialogs/keyboard_flush.h"
#include "dialogs/program_dates.h"
#include "platform/pc.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"

namespace kx::inline dialogs {

namespace {

constexpr int kTop = 8;
constexpr int kLeft = 30;
constexpr int kFirstWeekRow = kTop + 2;
// Six rows are needed at most: 31 days that start on a Saturday take cells 7 to 37 of the 42.
constexpr int kWeekRows = 6;
constexpr std::string_view kWeekdayHeader = " Su Mo Tu We Th Fr Sa";
constexpr std::string_view kUpArrows = "\x18\x18";
constexpr std::string_view kDownArrows = "\x19\x19";

// The calendar stays within the years the day arithmetic can convert back and forth.
constexpr DayNumber kFirstDay = 2299239;  // 01-01-1583
constexpr DayNumber kLastDay = 5373484;   // 12-31-9999
constexpr int kFirstYear = 1583;
constexpr int kLastYear = 9999;

int LabelColumn(int which) { return which == 1 ? 37 : 54; }
std::string_view LabelText(int which) { return which == 1 ? "Start:" : "End:"; }

void WriteAt(int row, int column, std::string_view text) {
  SetCursor(row, column);
  WriteText(text);
}

void WriteLabel(int which, int foreground) {
  SetColors(foreground, App().Colors.Ink);
  WriteAt(21, LabelColumn(which), LabelText(which));
}

void DrawPickerChrome() {
  SetSelectedColors();
  WriteAt(7, 30, kUpArrows);
  WriteAt(7, 50, kDownArrows);
  SetAccentColors();
  DrawButtonBar(8, 30, 51, 1, "");
  // DrawButtonBar ends in the normal colours, so the accent pair is set again for the second
  // separator.
  SetAccentColors();
  DrawButtonBar(16, 30, 51, 38, "< OK >");
}

// The date the key moves to, or nothing when the key does not move the calendar or would
// leave the years the calendar can show. redraw tells whether the month changed.
struct Move {
  std::string Date;
  int Redraw = 0;
};

std::optional<Move> StepDays(const std::string& date, int days) {
  const DayNumber target = Date2Julian(date) + days;
  // From 01-01-1583, a step of -1 gives 2299238, which is refused, so the calendar stays where it
  // is.
  if (target < kFirstDay || target > kLastDay) return std::nullopt;
  Move move{Julian2Date(target), 0};
  // Comparing months is enough, as a step is at most a week and cannot reach the same month of
  // another year.
  move.Redraw = DateMonth(move.Date) != DateMonth(date) ? 1 : 0;
  return move;
}

// Handles steps of one month either way, since only months 0 and 13 are wrapped. The result is the
// 15th, a day that every month has: one month on from 12-31-1996 is 01-15-1997.
std::optional<Move> StepMonth(const std::string& date, int months) {
  int month = DateMonth(date) + months;
  int year = DateYear(date);
  if (month == 0) {
    month = 12;
    --year;
  } else if (month == 13) {
    month = 1;
    ++year;
  }
  if (year < kFirstYear || year > kLastYear) return std::nullopt;
  const std::string fifteenth =
      MDY2Date(static_cast<std::int16_t>(month), 15, static_cast<std::int16_t>(year));
  return Move{Julian2Date(Date2Julian(fifteenth)), 1};
}

// Page Up goes a month forward and Page Down a month back, and the arrow buttons in the title row
// return these same keys.
std::optional<Move> MoveFor(Key key, const std::string& date) {
  if (key == keys::kLeft) return StepDays(date, -1);
  if (key == keys::kRight) return StepDays(date, 1);
  if (key == keys::kUp) return StepDays(date, -7);
  if (key == keys::kDown) return StepDays(date, 7);
  if (key == keys::kPageUp) return StepMonth(date, 1);
  if (key == keys::kPageDown) return StepMonth(date, -1);
  return std::nullopt;
}

// Writes at the current cursor and sets no position of its own; DrawMonth relies on the fixed
// width of 3 to line up the days of a week.
void WriteDayCell(int day) {
  std::string cell = std::to_string(day);
  if (cell.size() < 3) cell.insert(0, 3 - cell.size(), ' ');
  if (day == App().CalendarDay) {
    SetColors(App().Colors.LabelInk, App().Colors.Paper);
    WriteText(cell);
    SetNormalColors();
  } else {
    SetNormalColors();
    WriteText(cell);
  }
}

// Takes a copy of the date because MonthName may overwrite its argument. The title is centred in
// the 18 columns between the arrow buttons: " September 1996 " has 16 characters and starts one
// column in.
void DrawTitle(std::string date, int top, int left) {
  const std::string name = MonthName(date);
  const std::string title = " " + name + " " + std::to_string(DateYear(date)) + " ";
  SetNormalColors();
  WriteAt(top - 1, left + 2, std::string(18, ' '));
  SetValueColors();
  WriteAt(top - 1, left + 2 + (18 - static_cast<int>(title.size())) / 2, title);
  SetNormalColors();
}

// The two right-hand columns of each 3-column day cell, where its digits stand.
bool OnDayDigits(int column) {
  return column >= kLeft + 1 && column <= kLeft + 20 && (column - kLeft) % 3 != 0;
}

void ClickDay(std::string& date, int row, int column) {
  const int weekday = (column - (kLeft + 1)) / 3;
  // Cells count from 1, row by row, exactly as DrawMonth numbers them. A click at row 11, column
  // 34 has weekday 1 and gives cell 7 + 1 + 1 = 9.
  const int cell = 7 * (row - kFirstWeekRow) + weekday + 1;
  const std::int16_t day = App().CalendarGrid[static_cast<std::size_t>(cell)];
  // Zero marks a cell before the first or after the last day of the month.
  if (day == 0) return;
  // Waits for the button to be released, so that one press is not taken as several clicks.
  while (ReadPointer().Left) {
  }
  date = MDY2Date(DateMonth(date), day, DateYear(date));
  App().CalendarDay = day;
  HidePointer();
  // The month is unchanged, so the cells are overwritten in place without blanking, which moves
  // the highlight.
  DrawMonth(date, kTop, kLeft, 0);
  ShowPointer();
}

}  // namespace

void PickDate(int which, std::string& date) {
  FlushKeyboard();
  App().CalendarDay = DateDay(date);
  Date2Julian(date);  // a date before 1583 ends the program here, before anything is drawn
  InitWindows();
  const ColorScheme& c = App().Colors;
  OpenWindow(1, WindowParams{.Inside = {7, 30, 17, 51},
                             .Colors = {.TextForeground = 7,
                                        .TextBackground = 0,
                                        .FrameForeground = c.AccentInk,
                                        .FrameBackground = c.Paper,
                                        .TitleColor = 15},
                             .Flags = {.Border = WindowBorder::Double},
                             .Title = ""});
  HidePointer();
  WriteLabel(which, c.LabelInk + 16);  // blinking while the picker is open
  DrawPickerChrome();
  DrawMonth(date, kTop, kLeft, 1);
  ShowPointer();
  FlushKeyboard();

  for (;;) {
    // A click on a day updates date inside this call and keeps the wait going; the call returns
    // for a key or a clicked button.
    const Key key = NextKeyOrClick([&] { return PollCalendarMouse(date); });
    if (key == keys::kEnter) break;
    const std::optional<Move> move = MoveFor(key, date);
    // Keys without a move and moves beyond the allowed years both end up here and leave the
    // display untouched.
    if (!move) continue;
    date = move->Date;
    // DrawMonth highlights CalendarDay, not the day in date, so the two must agree before it is
    // called.
    App().CalendarDay = DateDay(date);
    HidePointer();
    DrawMonth(date, kTop, kLeft, move->Redraw);
    ShowPointer();
  }

  CloseWindow(1);
  WriteLabel(which, App().Colors.LabelInk);
}

void DrawMonth(std::string date, int top, int left, int redraw) {
  AppState& app = App();
  app.CalendarGrid.fill(0);
  if (redraw == 1) {
    SetNormalColors();
    for (int row = top + 2; row <= top + 1 + kWeekRows; ++row)
      WriteAt(row, left, std::string(22, ' '));
  }
  DrawTitle(date, top, left);

  const std::int16_t year = DateYear(date);
  DayNumber day = Date2Julian(MDY2Date(DateMonth(date), 1, year));
  // Day number mod 7 is 0 on a Monday, so adding 1 moves Sunday to 0. For 01-01-2000 the remainder
  // is 5, which gives column 6, Saturday, and cell 7.
  int column = (day + 1) % 7;  // 0 for Sunday
  std::size_t cell = static_cast<std::size_t>(column) + 1;
  app.CalendarGrid[cell] = 1;
  SetNormalColors();
  WriteAt(top + 1, left, kWeekdayHeader);

  int row = top + 2;
  SetCursor(row, left + 3 * column);
  int dayOfMonth = 1;
  do {
    WriteDayCell(dayOfMonth);
    // After a Saturday the cursor has to go to the start of the next row; within a week the cells
    // simply follow one another.
    if (column == 6) SetCursor(++row, left);
    column = (column + 1) % 7;
    // The month's length comes from the date conversion: the loop ends when the next day is a 1st,
    // so leap years need no case here. After 12-31-9999 the year's digits are cut, but the day
    // still reads 1.
    dayOfMonth = DateDay(Julian2Date(++day));
    if (dayOfMonth != 1) app.CalendarGrid[++cell] = static_cast<std::int16_t>(dayOfMonth);
  } while (dayOfMonth != 1);
}

// The tested positions repeat those used for drawing, so a button moved in DrawPickerChrome must
// be moved here too.
Key PollCalendarMouse(std::string& date) {
  const PointerReading p = ReadPointer();
  if (!p.Left) return {};
  const ColorScheme& c = App().Colors;
  if (p.Row >= kFirstWeekRow && p.Row < kFirstWeekRow + kWeekRows && OnDayDigits(p.Column)) {
    ClickDay(date, p.Row, p.Column);
    return {};
  }
  if (p.Row == 7 && (p.Column == 30 || p.Column == 31)) {
    PressButton(7, 30, c.BrightInk, c.SelectPaper, c.Ink, c.Paper, kUpArrows);
    return keys::kPageUp;
  }
  if (p.Row == 7 && (p.Column == 50 || p.Column == 51)) {
    PressButton(7, 50, c.BrightInk, c.SelectPaper, c.Ink, c.Paper, kDownArrows);
    return keys::kPageDown;
  }
  // The bar's separator is on row 16 and DrawButtonBar puts its text one row lower, hence row 17.
  if (p.Row == 17 && p.Column >= 38 && p.Column <= 43) {
    PressButton(17, 38, c.Ink, c.Paper, c.Paper, c.Ink, "< OK >");
    return keys::kEnter;
  }
  return {};
}

}  // namespace kx::inline dialogs
