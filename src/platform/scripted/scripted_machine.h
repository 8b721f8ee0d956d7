#pragma once
// The machine of the tests: screen memory to read, input fed in order, a clock the test sets,
// a drive C in a directory of the test's, and a printer that records bytes or fails on cue.
//
// Input is a script of steps applied one at a time. Like a person's, each step lasts: after a
// step is applied, the next waits until the program has looked at the shift flags or the
// mouse (whichever the step changed) a few times, or, for a typed key, has taken the key and
// polled a few times more. When the script is used up and
// the program keeps polling, the screen is kept in FinalScreen and ScriptExhausted is thrown.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/machine.h"

namespace kx::inline platform {

struct ScriptExhausted {
  bool Stalled;  // steps were left that the program never looked for
};

enum class MouseSetup { Present, NoVector, IretVector, ResetAnswersZero };

class ScriptedMachine : public Machine {
 public:
  explicit ScriptedMachine(std::filesystem::path driveRoot);

  // Set-up, before the program runs.
  std::string Today = "01-05-1997";
  std::uint8_t DisplayPortByte = 0xD4;
  MouseSetup Mouse = MouseSetup::Present;

  // The script.
  void Key(std::string keystroke);
  void Keys(std::initializer_list<std::string> keystrokes);
  void TypeAhead(std::string keystroke);  // straight into the keyboard buffer, now
  void SetShift(std::uint8_t flags);
  void AltDown() { SetShift(kShiftAlt); }
  void AltUp() { SetShift(0); }
  // Pointer at a cell with the given button bits (1 left, 2 right).
  void MouseAt(int row, int column, int buttons);
  void Click(int row, int column);  // press and release on one cell
  // Pointer at a pixel position as the driver reports it (8 pixels to a cell).
  void MouseAtPixel(int x, int y, int buttons);
  void Then(std::function<void()> action);  // runs when the script reaches it

  // What the program did.
  std::string Printed;                    // every byte sent to LPT1
  int Lpt1Writes = 0;                     // calls that succeeded
  std::deque<std::int16_t> Lpt1Failures;  // codes the next writes fail with, in order
  struct Lpt1Job {
    std::string Bytes;  // what was printed since the job before
    PrintoutEnd End;
  };
  std::vector<Lpt1Job> Lpt1Jobs;             // every end of a printout, in order
  std::deque<std::int16_t> Lpt1EndFailures;  // codes the next completed ends fail with
  int Beeps = 0;
  int MouseDriverCalls = 0;
  int PointerCounter = -1;  // the driver's show counter; the pointer shows at 0
  bool TextModeSet = false;
  ScreenMemory FinalScreen;  // the screen when the script ran out
  bool ScriptDone() const { return Script.empty(); }
  // Steps still in the script, and the Then(...) checks among them: the program ended, or
  // stopped polling, before they were reached.
  int UnusedSteps() const { return static_cast<int>(Script.size()); }
  int UnusedChecks() const;

  void SetTextMode() override { TextModeSet = true; }
  void Beep() override { ++Beeps; }
  std::string ReadKeystroke() override;
  std::uint8_t ShiftFlags() override;
  MouseRegisters MouseInterrupt(MouseRegisters registers) override;
  std::uint8_t PeekByte(std::uint32_t address) override;
  std::string TodayDate() override { return Today; }
  void WriteLpt1(std::string_view bytes) override;
  void EndLpt1Job(PrintoutEnd end) override;

  // Polls with an empty script before it counts as used up, and polls on one step before
  // the script counts as stalled.
  static constexpr int kIdlePolls = 200;
  static constexpr int kStallPolls = 200000;
  static constexpr int kHoldPolls = 3;

 private:
  enum class Watch { Any, Keyboard, Shift, Mouse };
  struct Step {
    Watch Kind;  // what the program must look at before the next step
    bool Holds;
    std::function<void()> Apply;
  };
  void Poll(Watch kind);
  void Push(Watch kind, bool holds, std::function<void()> apply);

  std::deque<Step> Script;
  std::deque<std::string> KeyBuffer;
  std::uint8_t Shift = 0;
  int PointerX = 0, PointerY = 0, Buttons = 0;
  Watch Waiting = Watch::Any;
  int HoldLeft = 0;
  int IdlePolls = 0;
  int StepPolls = 0;
  std::string JobSoFar;  // the bytes of the printout that is not over yet
};

// The screen as a person reads it: 25 lines of 80 characters in UTF-8.
std::string ScreenText(const ScreenMemory& screen);
// One row of it (1 to 25), and the text of a part of a row.
std::string ScreenRow(const ScreenMemory& screen, int row);
std::string ScreenSpan(const ScreenMemory& screen, int row, int column, int width);
// 25 lines of 80 hex digits: the foreground or the background colour of each cell.
std::string ForegroundMap(const ScreenMemory& screen);
std::string BackgroundMap(const ScreenMemory& screen);

}  // namespace kx::inline platform
