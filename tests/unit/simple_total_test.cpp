/*
 * Checks the report that adds up the minutes of the uses in one data file over a period, both as
 * texts and as a box on the screen. The fixture puts the file name and the period in the session's
 * App, and each test writes the data file it needs. SimpleTotal is then called for its texts, or
 * ShowSimpleTotal runs against a script of keys, clicks and checks, which has to be queued before
 * the run starts.
 */
#include "reports/simple_total.h"

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "support/keystrokes.h"
#include "support/program_test.h"
#include "unit/shell_screen.h"
#include "usage/record_reader.h"

namespace kx::testing {
namespace {

class SimpleTotalTest : public ProgramTest {
 protected:
  SimpleTotalTest() {
    Ui.App.SelectedFile = "EDITOR.KXD";
    Ui.App.StartDate = "11-21-1996";
    Ui.App.EndDate = "12-21-1996";
  }
  // A use of the given minutes on 12-01-1996 from 08:00.
  static UsageRecord Lasting(int minutes) {
    // Start and stop begin equal, then the stop moves: 700 minutes give 480 + 700 = 1180, which is
    // 19:40 the same day, and 1000 give 1480, which is 00:40 on the 2nd. The month is not carried,
    // so the stop must stay within December.
    UsageRecord r = Use("12-01-1996 08:00", "12-01-1996 08:00");
    const int stop = 8 * 60 + minutes;
    r.StopDay = static_cast<std::uint8_t>(1 + stop / 1440);
    r.StopHour = static_cast<std::uint8_t>(stop % 1440 / 60);
    r.StopMinute = static_cast<std::uint8_t>(stop % 60);
    return r;
  }
  // The script's next step waits until a box reads the mouse, that is, until it stands.
  void WhenTheBoxWaits() { Machine.MouseAt(1, 1, 0); }
  // Completed is -1 for a sum that ran to its end and 0 for one given up.
  std::string TotalText() {
    const SimpleTotalResult result = SimpleTotal(Ui, ChosenReport(Ui.App));
    EXPECT_EQ(result.Completed, -1);
    return result.HoursText + " hours " + result.MinutesText + " minutes";
  }
};

TEST_F(SimpleTotalTest, BoxOfTheExample) {
  // 700 + 25 = 725 minutes, shown as 12 hours 5 minutes with no leading zero.
  AddDataFile("EDITOR.KXD", {Lasting(700), Lasting(25)});
  const platform::ScreenMemory before = Machine.Screen;
  WhenTheBoxWaits();
  Machine.Then([&] {
    EXPECT_EQ(WithoutTrailingBlanks(ScreenNow()), Golden(R"(









             ╔═══════════════════════════════════════════════╗
             ║  Report on EDITOR.KXD for 21Nov96 to 21Dec96  ║
             ║  Total time = 12 hours 5 minutes              ║
             ╠═══════════════════════════════════════════════╣
             ║                    < OK >                     ║
             ╚═══════════════════════════════════════════════╝










)"));
    EXPECT_EQ(Machine.Screen.At(11, 17).Attr, 0x70);  // the texts in normal colours
    EXPECT_EQ(Machine.Screen.At(10, 14).Attr, 0x74);  // the frame in accent ink
  });
  Machine.Key(kEnter);
  EXPECT_TRUE(Run([&] { ShowSimpleTotal(Ui, ChosenReport(Ui.App)); }));
  EXPECT_EQ(Machine.Screen.Cells, before.Cells);
}

TEST_F(SimpleTotalTest, LongerFileNameWidensTheBoxToTheRight) {
  Ui.App.SelectedFile = "SPREADSH.KXD";
  AddDataFile("SPREADSH.KXD", {});
  // No key is queued, so the run stops with the box still open and the final screen shows it.
  Run([&] { ShowSimpleTotal(Ui, ChosenReport(Ui.App)); });
  // 45 characters: interior 15 to 63, frame 14 to 64, "< OK >" centred at column 36.
  EXPECT_EQ(platform::ScreenSpan(Machine.FinalScreen, 11, 14, 51),
            "║  Report on SPREADSH.KXD for 21Nov96 to 21Dec96  ║");
  EXPECT_EQ(platform::ScreenSpan(Machine.FinalScreen, 14, 36, 6), "< OK >");
}

TEST_F(SimpleTotalTest, SumsOfTheEdgeCases) {
  struct Case {
    const char* Name;
    std::vector<UsageRecord> Records;
    const char* Total;
  };
  // A use counts whole if both its start and its stop lie in the period, and otherwise not at all:
  // 23:50 on 11-20 to 00:20 on 11-21 adds nothing, not the 20 minutes inside. A stop before its
  // start takes minutes away.
  const std::vector<Case> cases = {
      {"empty file", {}, "0 hours 0 minutes"},
      {"59 minutes", {Lasting(59)}, "0 hours 59 minutes"},
      {"60 minutes", {Lasting(60)}, "1 hours 0 minutes"},
      {"a day", {Lasting(1000), Lasting(440)}, "24 hours 0 minutes"},
      {"negative", {Use("12-01-1996 10:00", "12-01-1996 09:55")}, "0 hours -5 minutes"},
      {"past midnight inside", {Use("11-30-1996 23:50", "12-01-1996 00:20")}, "0 hours 30 minutes"},
      {"starts the day before",
       {Use("11-20-1996 23:50", "11-21-1996 00:20"), Lasting(5)},
       "0 hours 5 minutes"},
      {"stops the day after", {Use("12-21-1996 23:50", "12-22-1996 00:20")}, "0 hours 0 minutes"},
      {"period edges included",
       {Use("11-21-1996 00:00", "11-21-1996 00:01"), Use("12-21-1996 23:58", "12-21-1996 23:59")},
       "0 hours 2 minutes"},
      {"zero record left out", {UsageRecord{}, Lasting(7)}, "0 hours 7 minutes"},
  };
  for (const Case& c : cases) {
    // Replaces the file of the case before, so that each total stands alone.
    AddDataFile("EDITOR.KXD", c.Records);
    EXPECT_EQ(TotalText(), c.Total) << c.Name;
  }
  // A period that ends before it starts is no error; it just holds no uses.
  Ui.App.StartDate = "12-22-1996";  // after the end date
  AddDataFile("EDITOR.KXD", {Lasting(30)});
  EXPECT_EQ(TotalText(), "0 hours 0 minutes");
  EXPECT_FALSE(HasEnded);
}

TEST_F(SimpleTotalTest, SecondReportSeesRecordsAddedInBetween) {
  AddDataFile("EDITOR.KXD", {Lasting(10)});
  EXPECT_EQ(TotalText(), "0 hours 10 minutes");
  // 10 + 65 = 75 minutes. Records kept from the first report would give 10 again, and a total
  // carried over 1 hour 25.
  AddDataFile("EDITOR.KXD", {Lasting(10), Lasting(65)});
  EXPECT_EQ(TotalText(), "1 hours 15 minutes");
}

TEST_F(SimpleTotalTest, EscapeAndTypedAheadKeysDoNotCloseTheBox) {
  AddDataFile("EDITOR.KXD", {Lasting(725)});
  Machine.TypeAhead(kEnter);
  Machine.TypeAhead("x");
  Machine.Key(kEscape);
  Machine.Click(14, 34);  // one column left of "< OK >"
  Machine.Then([&] {
    EXPECT_EQ(platform::ScreenSpan(Machine.Screen, 12, 17, 31), "Total time = 12 hours 5 minutes");
  });
  // The last column of "< OK >", which spans 35 to 40.
  Machine.Click(14, 40);
  EXPECT_TRUE(Run([&] { ShowSimpleTotal(Ui, ChosenReport(Ui.App)); }));
  // A box closed too early, by one of the keys or the first click, would leave steps of the script
  // behind.
  EXPECT_TRUE(Machine.ScriptDone());
}

TEST_F(SimpleTotalTest, GivingUpShowsNoBoxAndClosesTheFile) {
  AddRawDataFile("EDITOR.KXD", std::string(32767 * 12, '\0'));
  const platform::ScreenMemory before = Machine.Screen;
  WhenTheBoxWaits();
  Machine.Then([&] {
    EXPECT_EQ(platform::ScreenSpan(Machine.Screen, 11, 18, 37),
              " ** An unknown error has occurred ** ");
  });
  Machine.Key(kEscape);
  EXPECT_TRUE(Run([&] { ShowSimpleTotal(Ui, ChosenReport(Ui.App)); }));
  EXPECT_EQ(Machine.Screen.Cells, before.Cells);
  // A new open gets handle 1 only if the report that was given up has released its own.
  EXPECT_EQ(OpenUsageFile(Ui.Pc.Machine.Drive, "OTHER.KXD").Handle(), 1);
  Machine.Key(kEscape);
  SimpleTotalResult result;
  EXPECT_TRUE(Run([&] { result = SimpleTotal(Ui, ChosenReport(Ui.App)); }));
  EXPECT_EQ(result.Completed, 0);
}

TEST_F(SimpleTotalTest, RetryAfterAFailedOpenGoesOn) {
  // A directory where the file should be cannot be opened as a file.
  std::filesystem::create_directories(DataDirectory() / "EDITOR.KXD");
  // Runs while the error box waits: the directory makes way for a real file, and Enter then tries
  // the open again.
  Machine.Then([&] {
    std::filesystem::remove(DataDirectory() / "EDITOR.KXD");
    AddDataFile("EDITOR.KXD", {Lasting(90)});
  });
  Machine.Key(kEnter);
  SimpleTotalResult result;
  EXPECT_TRUE(Run([&] { result = SimpleTotal(Ui, ChosenReport(Ui.App)); }));
  EXPECT_EQ(result.Completed, -1);
  EXPECT_EQ(result.HoursText + ":" + result.MinutesText, "1:30");
}

}  // namespace
}  // namespace kx::testing
