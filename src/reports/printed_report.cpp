#include "reports/printed_report.h"

#include <algorithm>
#include <charconv>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/dialog_parts.h"
#include "dialogs/session.h"
#include "platform/pc.h"
#include "reports/recovery.h"
#include "toolkit/window.h"
#include "usage/report_texts.h"

namespace kx::inline reports {

namespace {

constexpr int kLinesPerPage = 52;

void PrintLine(Session& session, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  session.Pc.Machine.WriteLpt1(line);
}

// A form feed ends a page; the next heading's first line follows it directly.
void PrintFormFeed(Session& session) { session.Pc.Machine.WriteLpt1("\f"); }

// The hours right-aligned in 6 columns (their first 6 characters), blank when none.
void AppendHoursColumn(std::string& out, std::int32_t hours) {
  char digits[16];
  std::size_t size = 0;
  if (hours != 0)
    size = std::min<std::size_t>(
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, hours).ptr - digits),
        6);
  out.append(6 - size, ' ');
  out.append(digits, size);
}

// The detail lines of a printout, each added to a buffer that the printout keeps from line to
// line: lines in a row mostly share their dates, so the text of the last start date and of the
// last stop date is kept too.
class DetailLines {
 public:
  void Append(std::string& out, const CountedRecord& counted) {
    const HoursAndMinutes length = SplitMinutes(counted.Minutes);
    Starts.Append(out, StartMoment(counted.Record));
    out += "   ";
    Stops.Append(out, StopMoment(counted.Record));
    AppendHoursColumn(out, length.Hours);
    out += ':';
    AppendPadded2(out, length.Minutes, '0');
  }

 private:
  struct KeptDate {
    bool Known = false;
    std::int16_t Year = 0, Month = 0, Day = 0;
    std::string Date;  // its ShortDate and the space after it
    void Append(std::string& out, const UsageMoment& moment) {
      if (!Known || moment.Year != Year || moment.Month != Month || moment.Day != Day) {
        *this = {true, moment.Year, moment.Month, moment.Day, ShortDate(MomentDate(moment)) + " "};
      }
      out += Date;
      AppendClockText(out, moment.Hour, moment.Minute);
    }
  };
  KeptDate Starts, Stops;
};

void PrintAll(Session& session, const ReportRequest& request) {
  UsageFile file = RunStep(
      session, [&] { return OpenUsageFile(session.Pc.Machine.Drive, request.SelectedFile); });
  const ReportPeriod period = PeriodOf(session, request);
  const auto heading = [&] { PrintPageHeading(session, request); };
  RunStep(session, heading);
  int lineCounter = 0;
  std::int32_t sum = 0;
  DetailLines lines;
  std::string line;
  // The record is read in a step of its own; each use of it below is a step nested inside,
  // so a failure there tries only that use again.
  VisitCountedRecords(
      file, period,
      [&](const CountedRecord& counted) {
        sum = RunStep(session, [&] { return AddMinutes(sum, counted.Minutes); });
        line.clear();
        lines.Append(line, counted);
        line += "\r\n";
        RunStep(session, [&] { session.Pc.Machine.WriteLpt1(line); });
        if (++lineCounter == kLinesPerPage) {
          lineCounter = 0;
          RunStep(session, [&] { PrintFormFeed(session); });
          RunStep(session, heading);
        }
      },
      RecordStep{session});
  file.Close();
  const HoursAndMinutes total = SplitMinutes(sum);
  RunStep(session, [&] { PrintLine(session, ""); });
  RunStep(session, [&] {
    PrintLine(session, "Total time = " + NumberText(total.Hours) + " Hours " +
                           NumberText(total.Minutes) + " Minutes");
  });
  RunStep(session, [&] { PrintFormFeed(session); });
  // Each printout is one job: a spooler gets it now, not when the program ends.
  RunStep(session, [&] { session.Pc.Machine.EndLpt1Job(platform::PrintoutEnd::Completed); });
}

}  // namespace

std::string DetailLine(const CountedRecord& counted) {
  std::string line;
  DetailLines{}.Append(line, counted);
  return line;
}

void PrintPageHeading(Session& session, const ReportRequest& request) {
  const std::string& file = request.SelectedFile;
  const std::string title = file.substr(0, file.size() < 4 ? 0 : file.size() - 4);
  PrintLine(session, "");
  PrintLine(session,
            "Elapsed Time Report for " + title + "   " + ShortDate(session.Pc.Machine.TodayDate()));
  PrintLine(session,
            "For the period " + ShortDate(request.StartDate) + " to " + ShortDate(request.EndDate));
  PrintLine(session, "");
  PrintLine(session, "    Start            End        Hrs:Min");
  PrintLine(session, "-------------   -------------   -------");
}

int ConfirmPrinting(Session& session) {
  InitWindows(session);
  OpenWindow(session, 1, DialogWindow(session, {11, 17, 14, 61}, 7));
  DrawButtonBar(session, 13, 17, 61, 28, "< OK >       < CANCEL >");
  SetNormalColors(session);
  int row = 11;
  session.Pc.SetCursor(row, 18);
  session.Pc.WriteText("   Make sure that the printer is ready.");
  NextLine(session, row, 18);
  session.Pc.WriteText("Hit enter to print, any other key to abort.");
  const Key key = NextKeyOrClick(session, [&] { return PollOkCancelMouse(session); });
  CloseWindow(session, 1);
  return key == keys::kEnter ? 1 : 0;
}

void PrintReport(Session& session, const ReportRequest& request) {
  if (!RunReport(session, [&] { PrintAll(session, request); }))
    session.Pc.Machine.EndLpt1Job(platform::PrintoutEnd::GivenUp);
}

void PrintDetailedReport(Session& session, const ReportRequest& request) {
  if (ConfirmPrinting(session) == 1) PrintReport(session, request);
}

}  // namespace kx::inline reports
