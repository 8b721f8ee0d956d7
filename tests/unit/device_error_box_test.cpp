/*
 * Runs DeviceErrorBox and the recovery calls RunStep and RunReport against a scripted machine. A
 * test queues keys, mouse events and checks on Machine; Run or RunBox then plays them in order
 * while the code under test waits for input, so a check sees the screen as it stands at its place
 * in the queue. The first tests open the box directly with an error code. The later ones let a
 * step fail inside RunStep and follow whether the answer repeats the step, abandons the report or
 * ends the program.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/app_state.h"
#include "dialogs/dialog_parts.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "reports/recovery.h"
#include "support/keystrokes.h"
#include "support/program_test.h"
#include "toolkit/menu.h"
#include "toolkit/window.h"
#include "unit/shell_screen.h"

namespace kx::testing {
namespace {

class DeviceErrorBoxTest : public ProgramTest {
 protected:
  // Runs the box to its end; nothing when the script ran out with the box still open.
  std::optional<ErrorOutcome> RunBox(std::int16_t code) {
    std::optional<ErrorOutcome> outcome;
    Run([&] { outcome = DeviceErrorBox(code); });
    return outcome;
  }
  std::string Span(int row, int column, int width) const {
    return platform::ScreenSpan(Machine.Screen, row, column, width);
  }
  int AttrAt(int row, int column) const { return Machine.Screen.At(row, column).Attr; }
  // A main screen to restore: every cell different.
  void FillScreen() {
    // Letters repeat after 26 cells and attributes after 128, so direct neighbours differ and a
    // restore that is off by one place shows up.
    int n = 0;
    for (auto& cell : Machine.Screen.Cells)
      cell = platform::Cell{static_cast<std::uint8_t>('A' + n % 26),
                            static_cast<std::uint8_t>(n % 128)},
      ++n;
  }
};

TEST_F(DeviceErrorBoxTest, BoxLayout) {
  Machine.Then([&] {
    EXPECT_EQ(WithoutTrailingBlanks(ScreenNow()), Golden(R"(









               ╔═════════════════════════════════════════════╗
               ║  ** Printer error: out of paper **          ║
               ║  Fix problem and hit enter or Esc to abort  ║
               ╠═════════════════════════════════════════════╣
               ║           < OK >       < CANCEL >           ║
               ╚═════════════════════════════════════════════╝










)"));
    // Each digit is the background half of an attribute, so 0x70 reads as 7 and 0x0F as 0. The run
    // of 35 zeros in row 11 starts at column 18 and is exactly as long as the message with its
    // outer blanks.
    EXPECT_EQ(platform::BackgroundMap(Machine.Screen),
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000077777777777777777777777777777777777777777777777000000000000000000\n"
              "00000000000000077000000000000000000000000000000000007777777777000000000000000000\n"
              "00000000000000077777777777777777777777777777777777777777777777000000000000000000\n"
              "00000000000000077777777777777777777777777777777777777777777777000000000000000000\n"
              "00000000000000077777777777777777777777777777777777777777777777000000000000000000\n"
              "00000000000000077777777777777777777777777777777777777777777777000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n");
    EXPECT_EQ(AttrAt(11, 18), 0x0F);  // the failure in value colours
    EXPECT_EQ(AttrAt(12, 18), 0x70);
    EXPECT_EQ(AttrAt(13, 16), 0x74);  // the separator in the frame's colours
    EXPECT_EQ(AttrAt(14, 28), 0x70);
    EXPECT_EQ(AttrAt(14, 50), 0x70);
    // The shadow's background is 0, the same as the empty screen around it, so the map above can't
    // show it and its attribute has to be checked by itself.
    EXPECT_EQ(AttrAt(16, 40), 0x08);  // shadow
  });
  Machine.Key(kEnter);
  EXPECT_EQ(RunBox(error_code::kOutOfPaper), ErrorOutcome::Stay);
}

TEST_F(DeviceErrorBoxTest, EachCodeShowsItsText) {
  // Codes without a text of their own share the unknown-error text, 4000 and -1 included: the
  // lookup must have a default rather than fail on a code it does not list.
  const struct {
    std::int16_t Code;
    std::string Text;
  } cases[] = {
      {24, " ** Printer error: cable not attached ** "},
      {25, " ** Printer error: offline or turned off ** "},
      {27, " ** Printer error: out of paper ** "},
      {61, " ** Disk drive is full ** "},
      {57, " ** A device I/O error has occurred ** "},
      {53, " ** An unknown error has occurred ** "},
      {6, " ** An unknown error has occurred ** "},
      {7, " ** An unknown error has occurred ** "},
      {70, " ** An unknown error has occurred ** "},
      {71, " ** An unknown error has occurred ** "},
      {4000, " ** An unknown error has occurred ** "},
      {-1, " ** An unknown error has occurred ** "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceErrorText(c.Code), c.Text) << "code " << c.Code;
    // Capturing the loop variable by reference works because RunBox below plays the check before
    // the loop moves on.
    Machine.Then([&] {
      EXPECT_EQ(Span(11, 18, static_cast<int>(c.Text.size())), c.Text) << "code " << c.Code;
    });
    Machine.Key(kEnter);
    EXPECT_EQ(RunBox(c.Code), ErrorOutcome::Stay);
  }
}

TEST_F(DeviceErrorBoxTest, EnterAndOkStayEscapeAndCancelExit) {
  // "< OK >" covers columns 28 to 33 of row 14 and "< CANCEL >" columns 41 to 50, so the clicks
  // try both ends of each button.
  const struct {
    const char* Name;
    std::function<void(platform::ScriptedMachine&)> Script;
    ErrorOutcome Outcome;
  } cases[] = {
      {"Enter", [](auto& m) { m.Key(kEnter); }, ErrorOutcome::Stay},
      {"Escape", [](auto& m) { m.Key(kEscape); }, ErrorOutcome::Exit},
      {"click OK", [](auto& m) { m.Click(14, 28); }, ErrorOutcome::Stay},
      {"click OK right end", [](auto& m) { m.Click(14, 33); }, ErrorOutcome::Stay},
      {"click CANCEL", [](auto& m) { m.Click(14, 41); }, ErrorOutcome::Exit},
      {"click CANCEL right end", [](auto& m) { m.Click(14, 50); }, ErrorOutcome::Exit},
      {"OK pressed and dragged off",
       [](auto& m) {
         // The press alone decides: the button is released far away at row 20, column 70, and the
         // box still closes with Stay.
         m.MouseAt(14, 30, 1);
         m.MouseAt(20, 70, 1);
         m.MouseAt(20, 70, 0);
       },
       ErrorOutcome::Stay},
      {"letters first",
       [](auto& m) {
         m.Keys({"a", "X", "d", " "});
         m.Key(kEscape);
       },
       ErrorOutcome::Exit},
  };
  for (const auto& c : cases) {
    c.Script(Machine);
    EXPECT_EQ(RunBox(57), c.Outcome) << c.Name;
  }
}

TEST_F(DeviceErrorBoxTest, OtherKeysAndClicksBesideTheButtonsLeaveTheBoxOpen) {
  // An extended key arrives as a zero byte followed by its scan code. The brace form keeps that
  // zero, where a string made from a literal would stop at it. The two here are F1 and the up
  // arrow.
  Machine.Keys({"a", "Q", " ", "\t", std::string{'\0', ';'}, std::string{'\0', 'H'}});
  // These columns lie directly beside the buttons: 27 and 34 enclose OK at 28 to 33, and 40 and 51
  // enclose CANCEL at 41 to 50.
  for (int column : {27, 34, 40, 51}) Machine.Click(14, column);
  Machine.Click(13, 30);
  Machine.MouseAt(14, 30, 2);  // the right button
  Machine.MouseAt(14, 30, 0);
  EXPECT_EQ(RunBox(57), std::nullopt);
  EXPECT_EQ(platform::ScreenSpan(Machine.FinalScreen, 14, 28, 23), "< OK >       < CANCEL >");
}

TEST_F(DeviceErrorBoxTest, ClosingRestoresTheScreenAndBalancesThePointer) {
  FillScreen();
  const platform::ScreenMemory before = Machine.Screen;
  // Taken before the box opens, because hides and shows must cancel out: one hide too many would
  // leave the pointer invisible afterwards.
  const int counter = Machine.PointerCounter;
  Machine.Key(kEscape);
  RunBox(24);
  EXPECT_EQ(Machine.Screen.Cells, before.Cells);
  EXPECT_EQ(Machine.PointerCounter, counter);
}

// The box stacks over an open window; that window stays known and its closing restores the
// main screen.
TEST_F(DeviceErrorBoxTest, AWindowBeneathTheBoxStillClosesNormally) {
  FillScreen();
  // Two snapshots are needed because two layers are removed: this one is what CloseWindow must
  // bring back, and withWindow below is what closing the box must bring back.
  const platform::ScreenMemory mainScreen = Machine.Screen;
  InitWindows();
  OpenWindow(1,
             WindowParams{{5, 10, 20, 70}, {7, 0, 4, 7, 15}, {.Border = WindowBorder::Double}, ""});
  const platform::ScreenMemory withWindow = Machine.Screen;
  Machine.Key(kEnter);
  RunBox(25);
  EXPECT_EQ(Machine.Screen.Cells, withWindow.Cells);
  CloseWindow(1);
  EXPECT_EQ(Machine.Screen.Cells, mainScreen.Cells);
}

TEST_F(DeviceErrorBoxTest, StayRunsTheFailedStepAgainUntilItSucceeds) {
  Machine.Lpt1Failures = {25, 24};
  Machine.Then(
      [&] { EXPECT_EQ(Span(11, 18, 44), " ** Printer error: offline or turned off ** "); });
  Machine.Key(kEnter);
  Machine.Then([&] { EXPECT_EQ(Span(11, 18, 41), " ** Printer error: cable not attached ** "); });
  Machine.Key(kEnter);
  int attempts = 0;
  int result = 0;
  EXPECT_TRUE(Run([&] {
    // RunStep calls the whole lambda again after Stay, so a step has to bear repetition. The
    // counter rises before the write and therefore includes the two failed attempts, while the
    // value of the successful one is handed back.
    result = RunStep([&] {
      ++attempts;
      Pc().WriteLpt1("line\r\n");
      return 42;
    });
  }));
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(Machine.Printed, "line\r\n");
}

TEST_F(DeviceErrorBoxTest, ExitOutsideAReportEndsTheProgramWithTheFailure) {
  SetCursor(3, 3);
  WriteText("main screen");
  Machine.Key(kEscape);
  bool after = false;
  // Run returns false both when the script runs out and when the program ends, so HasEnded below
  // is needed to tell the two apart.
  EXPECT_FALSE(Run([&] {
    RunStep([] { throw RuntimeError{error_code::kDiskFull}; });
    after = true;
  }));
  EXPECT_FALSE(after);
  EXPECT_TRUE(HasEnded);
  EXPECT_EQ(EndStatus, 1);
  EXPECT_EQ(EndLine, "** Disk drive is full **");
  EXPECT_EQ(platform::ScreenRow(Machine.FinalScreen, 11), std::string(80, ' '))
      << "the box is closed before the program ends";
  EXPECT_EQ(platform::ScreenSpan(Machine.FinalScreen, 3, 3, 11), "main screen");
}

TEST_F(DeviceErrorBoxTest, AMarkedMenuTitleReachesTheBoxLikeAnyFailure) {
  InitMenuBar();
  int boxes = 0;
  // The comparison adds 1 for a box that shows the text, and the sum of 2 at the end proves the
  // box came up again after Enter.
  Machine.Then([&] { boxes += Span(11, 18, 37) == " ** An unknown error has occurred ** "; });
  Machine.Key(kEnter);  // stay: the same call fails again and the box comes back
  Machine.Then([&] { boxes += Span(11, 18, 37) == " ** An unknown error has occurred ** "; });
  Machine.Key(kEscape);
  EXPECT_FALSE(Run([] { RunStep([] { SetMenuItem(1, 0, ItemState::Marked, "Title", 1); }); }));
  EXPECT_EQ(boxes, 2);
  EXPECT_TRUE(HasEnded);
  EXPECT_EQ(EndStatus, 1);
}

TEST_F(DeviceErrorBoxTest, ExitInsideAReportAbandonsOnlyTheReport) {
  Machine.Lpt1Failures = {27};
  Machine.Key(kEscape);
  std::vector<std::string> steps;
  // Starts as true so that the false expected below can only come from RunReport.
  bool finished = true;
  EXPECT_TRUE(Run([&] {
    finished = RunReport([&] {
      RunStep([&] { steps.push_back("heading"); });
      // Exit at this failure leaves the whole report, so "total" is never added, yet control
      // returns to the code after RunReport and Run completes.
      RunStep([&] { Pc().WriteLpt1("detail"); });
      RunStep([&] { steps.push_back("total"); });
    });
    steps.push_back("back in the loop");
  }));
  EXPECT_FALSE(finished);
  EXPECT_EQ(steps, (std::vector<std::string>{"heading", "back in the loop"}));
  EXPECT_FALSE(HasEnded);
  EXPECT_FALSE(recovery_detail::InReport());
  EXPECT_TRUE(Machine.Printed.empty());
}

TEST_F(DeviceErrorBoxTest, AfterAReportAFailureEndsTheProgramAgain) {
  Machine.Lpt1Failures = {27};
  Machine.Key(kEnter);
  Machine.Key(kEscape);
  EXPECT_FALSE(Run([&] {
    // Enter retries the write, which has only one failure queued, so the report finishes with
    // true. The second failure then happens outside a report, and Escape must end the program
    // there instead of being caught by the finished report.
    EXPECT_TRUE(RunReport([] { RunStep([] { Pc().WriteLpt1("x"); }); }));
    RunStep([] { throw RuntimeError{error_code::kFileNotFound}; });
  }));
  EXPECT_TRUE(HasEnded);
  EXPECT_EQ(EndLine, "** An unknown error has occurred **");
}

}  // namespace
}  // namespace kx::testing
