/*
 * Prints reports on a scripted printer and compares the bytes line by line, with chosen writes
 * made to fail. A test puts a data file on the drive, queues the answers to the boxes it expects,
 * and then runs PrintReport, or PrintDetailedReport where the confirmation comes first. The
 * printer is a machine of its own with its own session, so keys, screen checks and results belong
 * to Printer, not to the fixture's Machine. After a failed write a box waits: Enter tries again
 * and Escape gives the printout up.
 */
#include "reports/printed_report.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "support/keystrokes.h"
#include "support/program_test.h"
#include "unit/shell_screen.h"
#include "usage/record_reader.h"

namespace kx::testing {
namespace {

// A printer that fails chosen write attempts (counted from 1) with a code.
class FailingPrinterMachine : public platform::ScriptedMachine {
 public:
  using ScriptedMachine::ScriptedMachine;
  // Failures by number of the attempt. A heading is six writes and a detail line one, so on the
  // first page the first detail line is attempt 7.
  std::map<int, std::int16_t> FailAt;
  int Attempts = 0;
  void WriteLpt1(std::string_view bytes) override {
    // Counts failed attempts as well, so a repeated write has a number of its own and goes through
    // unless that number is listed too.
    const auto failure = FailAt.find(++Attempts);
    // Thrown before the bytes are passed on, so a failed attempt leaves nothing in Printed.
    if (failure != FailAt.end()) throw RuntimeError{failure->second};
    ScriptedMachine::WriteLpt1(bytes);
  }
};

// What a page starts with; the six line ends are the six writes that the attempt numbers below
// count on.
const std::string kHeading =
    "\r\n"
    "Elapsed Time Report for EDITOR   05Jan97\r\n"
    "For the period 21Nov96 to 21Dec96\r\n"
    "\r\n"
    "    Start            End        Hrs:Min\r\n"
    "-------------   -------------   -------\r\n";
const std::string kFiveMinutes = "01Dec96  9:00   01Dec96  9:05      :05\r\n";

std::string Lines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += kFiveMinutes;
  return out;
}

class PrintedReportTest : public ProgramTest {
 protected:
  // The file and period chosen here are those named in kHeading; a change to one needs the other.
  PrintedReportTest() : Printer(DriveRoot), OnPrinter(Printer) {
    OnPrinter.App.SelectedFile = "EDITOR.KXD";
    OnPrinter.App.StartDate = "11-21-1996";
    OnPrinter.App.EndDate = "12-21-1996";
  }
  // n counted uses of 5 minutes, with uses outside the period and a zero record between.
  void AddUses(int n) {
    // Uses that must not count are mixed in: one that starts on the last day of the period but
    // ends on the day after, and an empty record. With n = 52 there are three of the first kind
    // and two of the second, and neither lines nor total may show them.
    std::vector<UsageRecord> records;
    for (int i = 0; i < n; ++i) {
      records.push_back(Use("12-01-1996 09:00", "12-01-1996 09:05"));
      if (i % 20 == 0) records.push_back(Use("12-21-1996 23:00", "12-22-1996 01:00"));
      if (i % 30 == 0) records.push_back(UsageRecord{});
    }
    AddDataFile("EDITOR.KXD", records);
  }
  // The report runs on Printer (its session OnPrinter), not Machine: its script is the one that
  // must be used up.
  void TearDown() override {
    ProgramTest::TearDown();
    ExpectScriptUsedUp(Printer);
  }
  // A pointer move with no button held cannot answer the box, so a check queued behind it finds
  // the box still waiting.
  void WhenTheBoxWaits() { Printer.MouseAt(1, 1, 0); }
  // Must stand before OnPrinter, which is built from it: members are set up in the order they are
  // declared.
  FailingPrinterMachine Printer;
  dialogs::Session OnPrinter;
};

TEST_F(PrintedReportTest, NothingCountedIsHeadingAndTotal) {
  // The one use lies after the end of the period, so no detail line and no time come from it.
  AddDataFile("EDITOR.KXD", {Use("01-01-1997 09:00", "01-01-1997 10:00")});
  EXPECT_TRUE(Run([&] { PrintReport(OnPrinter, ChosenReport(OnPrinter.App)); }));
  EXPECT_EQ(Printer.Printed, kHeading + "\r\nTotal time = 0 Hours 0 Minutes\r\n\f");
}

TEST_F(PrintedReportTest, FiftyTwoLinesFillAPageAndTheTotalGoesOnTheNext) {
  AddUses(52);
  EXPECT_TRUE(Run([&] { PrintReport(OnPrinter, ChosenReport(OnPrinter.App)); }));
  // 52 uses of 5 minutes are 260 minutes, 4 hours 20. The last line fills the page, so the form
  // feed and a second heading come before the total.
  EXPECT_EQ(Printer.Printed,
            kHeading + Lines(52) + "\f" + kHeading + "\r\nTotal time = 4 Hours 20 Minutes\r\n\f");
}

TEST_F(PrintedReportTest, FiftyThreeLinesPutOneOnTheSecondPage) {
  AddUses(53);
  EXPECT_TRUE(Run([&] { PrintReport(OnPrinter, ChosenReport(OnPrinter.App)); }));
  EXPECT_EQ(Printer.Printed, kHeading + Lines(52) + "\f" + kHeading + Lines(1) +
                                 "\r\nTotal time = 4 Hours 25 Minutes\r\n\f");
}

TEST_F(PrintedReportTest, DetailLines) {
  struct Case {
    UsageRecord Record;
    const char* Line;
  };
  // Hours are left blank when there are none, and a use that ends before it starts gives negative
  // minutes. The last case is 517,913 days, or 12,429,912 hours, of which the column has room for
  // the first six digits.
  const std::vector<Case> cases = {
      {Use("12-01-1996 09:00", "12-01-1996 09:05"), "01Dec96  9:00   01Dec96  9:05      :05"},
      {Use("12-01-1996 14:00", "12-01-1996 16:05"), "01Dec96 14:00   01Dec96 16:05     2:05"},
      {Use("12-31-1996 23:50", "01-01-1997 00:20"), "31Dec96 23:50   01Jan97  0:20      :30"},
      {Use("12-01-1996 10:00", "12-01-1996 09:15"), "01Dec96 10:00   01Dec96  9:15      :-45"},
      {Use("01-01-1583 00:00", "12-31-3000 00:00"), "01Jan83  0:00   31Dec00  0:00124299:00"},
  };
  for (const Case& c : cases) {
    // No days come back for a record whose dates cannot be used, so this is checked before the
    // value is read.
    const auto days = RecordDays(c.Record);
    ASSERT_TRUE(days);
    const CountedRecord counted{c.Record, *days,
                                IntervalMinutes(c.Record, days->StartDay, days->StopDay)};
    EXPECT_EQ(DetailLine(counted), c.Line);
  }
  // In a printout, where a line's dates may be those of the line before or not.
  AddDataFile(
      "EDITOR.KXD",
      {Use("12-01-1996 09:00", "12-01-1996 09:05"), Use("12-02-1996 14:00", "12-02-1996 16:05"),
       Use("12-01-1996 09:00", "12-01-1996 09:05"), Use("12-03-1996 23:50", "12-04-1996 00:20")});
  // The third line goes back to the date of the first, so a date kept from the line before would
  // show. The total is 5 + 125 + 5 + 30 = 165 minutes.
  EXPECT_TRUE(Run([&] { PrintReport(OnPrinter, ChosenReport(OnPrinter.App)); }));
  EXPECT_EQ(Printer.Printed, kHeading +
                                 "01Dec96  9:00   01Dec96  9:05      :05\r\n"
                                 "02Dec96 14:00   02Dec96 16:05     2:05\r\n"
                                 "01Dec96  9:00   01Dec96  9:05      :05\r\n"
                                 "03Dec96 23:50   04Dec96  0:20      :30\r\n"
                                 "\r\nTotal time = 2 Hours 45 Minutes\r\n\f");
}

TEST_F(PrintedReportTest, FailedLinePrintsAgainWhole) {
  AddUses(3);
  Printer.FailAt = {{8, error_code::kDeviceFault}};  // the second detail line
  WhenTheBoxWaits();
  Printer.Then([&] {
    EXPECT_EQ(platform::ScreenSpan(Printer.Screen, 11, 18, 44),
              " ** Printer error: offline or turned off ** ");
  });
  Printer.Key(kEnter);
  EXPECT_TRUE(Run([&] { PrintReport(OnPrinter, ChosenReport(OnPrinter.App)); }));
  // The failed attempt printed nothing and the repeat printed the line once, so the page looks as
  // if nothing had happened and the total still counts three uses.
  EXPECT_EQ(Printer.Printed, kHeading + Lines(3) + "\r\nTotal time = 0 Hours 15 Minutes\r\n\f");
}

TEST_F(PrintedReportTest, FailedHeadingPrintsAgainFromItsFirstLine) {
  AddUses(1);
  // Attempt 3 is the heading's third line. After Enter the heading starts over, so attempt 4 is
  // its first line; that fails as well, and attempts 5 to 10 print it whole.
  Printer.FailAt = {{3, error_code::kDeviceTimeout}, {4, error_code::kDeviceTimeout}};
  Printer.Keys({kEnter, kEnter});
  EXPECT_TRUE(Run([&] { PrintReport(OnPrinter, ChosenReport(OnPrinter.App)); }));
  // The search is case-sensitive and so passes over the "for" of the title line and stops at the
  // third line.
  const std::string twoLines = kHeading.substr(0, kHeading.find("For"));
  // Lines 1 and 2, then line 1 again failing, then the whole heading.
  EXPECT_EQ(Printer.Printed,
            twoLines + kHeading + Lines(1) + "\r\nTotal time = 0 Hours 5 Minutes\r\n\f");
}

TEST_F(PrintedReportTest, FailedFormFeedIsSentAgain) {
  AddUses(52);
  // Six heading lines and 52 detail lines come first, so the form feed is attempt 59. Only it is
  // sent again, not the page before it.
  Printer.FailAt = {{6 + 52 + 1, error_code::kOutOfPaper}};
  WhenTheBoxWaits();
  Printer.Then([&] {
    EXPECT_EQ(platform::ScreenSpan(Printer.Screen, 11, 18, 35),
              " ** Printer error: out of paper ** ");
  });
  Printer.Key(kEnter);
  EXPECT_TRUE(Run([&] { PrintReport(OnPrinter, ChosenReport(OnPrinter.App)); }));
  EXPECT_EQ(Printer.Printed,
            kHeading + Lines(52) + "\f" + kHeading + "\r\nTotal time = 4 Hours 20 Minutes\r\n\f");
}

TEST_F(PrintedReportTest, EachPrintoutIsAJobOfItsOwnEndedAfterItsLastFormFeed) {
  AddUses(1);
  const std::string whole = kHeading + Lines(1) + "\r\nTotal time = 0 Hours 5 Minutes\r\n\f";
  const struct {
    const char* Name;
    // Codes with which ending the job fails, after the text itself has been printed.
    std::deque<std::int16_t> EndFailures;
    std::vector<std::string> Keys;
    platform::PrintoutEnd End;
  } cases[] = {
      {"ends at once", {}, {}, platform::PrintoutEnd::Completed},
      {"Enter ends it again",
       {error_code::kDeviceFault},
       {kEnter},
       platform::PrintoutEnd::Completed},
      {"Escape gives it up", {error_code::kDeviceFault}, {kEscape}, platform::PrintoutEnd::GivenUp},
  };
  for (const auto& c : cases) {
    // The printer is shared by the cases, so what the last one printed has to go first.
    Printer.Printed.clear();
    Printer.Lpt1Jobs.clear();
    Printer.Lpt1EndFailures = c.EndFailures;
    if (!c.EndFailures.empty()) {
      WhenTheBoxWaits();
      Printer.Then([&] {
        EXPECT_EQ(platform::ScreenSpan(Printer.Screen, 11, 18, 44),
                  " ** Printer error: offline or turned off ** ")
            << c.Name;
      });
    }
    for (const std::string& key : c.Keys) Printer.Key(key);
    // Two printouts: each one is whole in its own job, nothing of it printed twice.
    EXPECT_TRUE(Run([&] { PrintReport(OnPrinter, ChosenReport(OnPrinter.App)); })) << c.Name;
    // The failure was used up by the first printout, so the second must end at once whatever was
    // answered before.
    EXPECT_TRUE(Run([&] { PrintReport(OnPrinter, ChosenReport(OnPrinter.App)); })) << c.Name;
    EXPECT_EQ(Printer.Printed, whole + whole) << c.Name;
    // Stops here if the number is wrong, since the lines below index both jobs.
    ASSERT_EQ(Printer.Lpt1Jobs.size(), 2u) << c.Name;
    EXPECT_EQ(Printer.Lpt1Jobs[0].Bytes, whole) << c.Name;
    // Escape leaves the job marked as given up even though all of its text was printed.
    EXPECT_EQ(Printer.Lpt1Jobs[0].End, c.End) << c.Name;
    EXPECT_EQ(Printer.Lpt1Jobs[1].Bytes, whole) << c.Name;
    EXPECT_EQ(Printer.Lpt1Jobs[1].End, platform::PrintoutEnd::Completed) << c.Name;
  }
}

TEST_F(PrintedReportTest, GivingUpPrintsNothingMoreAndReleasesTheFile) {
  AddUses(3);
  // The second detail line again; Escape then leaves the heading and the first line as the whole
  // of the output.
  Printer.FailAt = {{8, error_code::kDeviceTimeout}};
  const platform::ScreenMemory before = Printer.Screen;
  const int pointer = Printer.PointerCounter;
  Printer.Key(kEscape);
  EXPECT_TRUE(Run([&] { PrintReport(OnPrinter, ChosenReport(OnPrinter.App)); }));
  EXPECT_EQ(Printer.Printed, kHeading + Lines(1));
  ASSERT_EQ(Printer.Lpt1Jobs.size(), 1u);
  EXPECT_EQ(Printer.Lpt1Jobs[0].End, platform::PrintoutEnd::GivenUp);
  EXPECT_EQ(Printer.Screen.Cells, before.Cells);
  EXPECT_EQ(Printer.PointerCounter, pointer);
  // The handle shows that the data file was closed when the printout was given up: while that was
  // open its number could not be given out again.
  EXPECT_EQ(OpenUsageFile(OnPrinter.Pc.Machine.Drive, "OTHER.KXD").Handle(), 1);
}

TEST_F(PrintedReportTest, ConfirmationBox) {
  AddUses(1);
  const platform::ScreenMemory before = Printer.Screen;
  WhenTheBoxWaits();
  Printer.Then([&] {
    EXPECT_EQ(WithoutTrailingBlanks(platform::ScreenText(Printer.Screen)), Golden(R"(









               ╔═════════════════════════════════════════════╗
               ║    Make sure that the printer is ready.     ║
               ║ Hit enter to print, any other key to abort. ║
               ╠═════════════════════════════════════════════╣
               ║           < OK >       < CANCEL >           ║
               ╚═════════════════════════════════════════════╝










)"));
    // A cell inside the box: 0 on 7, the reverse of light text on a dark screen.
    EXPECT_EQ(Printer.Screen.At(11, 21).Attr, 0x70);
  });
  Printer.Key(kEnter);
  EXPECT_TRUE(Run([&] { PrintDetailedReport(OnPrinter, ChosenReport(OnPrinter.App)); }));
  // The box is taken away again and what it covered put back, cell for cell.
  EXPECT_EQ(Printer.Screen.Cells, before.Cells);
  EXPECT_EQ(Printer.Printed, kHeading + Lines(1) + "\r\nTotal time = 0 Hours 5 Minutes\r\n\f");
}

TEST_F(PrintedReportTest, OnlyEnterOrOkPrints) {
  AddUses(1);
  const struct {
    const char* Name;
    // Queues the answer to the confirmation box; the cases run on the same printer one after
    // another.
    std::function<void(platform::ScriptedMachine&)> Script;
    bool Prints;
  } cases[] = {
      {"Enter", [](auto& m) { m.Key(kEnter); }, true},
      {"click OK", [](auto& m) { m.Click(14, 33); }, true},
      {"Escape", [](auto& m) { m.Key(kEscape); }, false},
      {"letter", [](auto& m) { m.Key("p"); }, false},
      {"Down",
       [](auto& m) {
         // The Down arrow is a zero followed by scan code 80, which is 'P'. Both bytes belong to
         // one key, and that key is not Enter.
         m.Key(std::string{'\0', 'P'});
       },
       false},
      {"click CANCEL", [](auto& m) { m.Click(14, 41); }, false},
  };
  for (const auto& c : cases) {
    Printer.Printed.clear();
    c.Script(Printer);
    EXPECT_TRUE(Run([&] { PrintDetailedReport(OnPrinter, ChosenReport(OnPrinter.App)); }))
        << c.Name;
    // An aborted report must send nothing at all, so even a stray line end would count as
    // printing.
    EXPECT_EQ(!Printer.Printed.empty(), c.Prints) << c.Name;
  }
}

}  // namespace
}  // namespace kx::testing
