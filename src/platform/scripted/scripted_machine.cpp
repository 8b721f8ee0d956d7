/*
 * Feeds a queued script of keys, shift flags and mouse states to a program and records what it
 * prints. The setters queue closures through Push; reading a key, the shift flags or the mouse
 * position calls Poll, which applies the steps now due before the answer is given. Script time
 * therefore advances with the program's own reads. The functions at the end turn screen memory
 * into text and colour maps.
 */
#include "platform/scripted/scripted_machine.h"

#include "platform/cp437.h"
#include "platform/mouse_driver.h"
#include "platform/runtime_error.h"

namespace kx::inline platform {

ScriptedMachine::ScriptedMachine(std::filesystem::path driveRoot)
    : Machine(DriveC(std::move(driveRoot))) {}

void ScriptedMachine::Push(Watch kind, bool holds, std::function<void()> apply) {
  // Key, SetShift and MouseAtPixel queue closures that capture this, so the machine must stay at
  // one address while steps wait.
  Script.push_back(Step{kind, holds, std::move(apply)});
}

void ScriptedMachine::Key(std::string keystroke) {
  Push(Watch::Any, true, [this, k = std::move(keystroke)] { KeyBuffer.push_back(k); });
}

void ScriptedMachine::Keys(std::initializer_list<std::string> keystrokes) {
  for (const auto& k : keystrokes) Key(k);
}

void ScriptedMachine::TypeAhead(std::string keystroke) {
  KeyBuffer.push_back(std::move(keystroke));
}

void ScriptedMachine::SetShift(std::uint8_t flags) {
  Push(Watch::Shift, true, [this, flags] { Shift = flags; });
}

void ScriptedMachine::MouseAt(int row, int column, int buttons) {
  // Cells count from 1, pixels from 0: row 5, column 10 gives x 72, y 32.
  MouseAtPixel((column - 1) * 8, (row - 1) * 8, buttons);
}

void ScriptedMachine::MouseAtPixel(int x, int y, int buttons) {
  Push(Watch::Mouse, true, [this, x, y, buttons] {
    PointerX = x;
    PointerY = y;
    Buttons = buttons;
  });
}

void ScriptedMachine::Click(int row, int column) {
  // As two steps, the press lasts for at least two position reads before the release replaces it.
  MouseAt(row, column, 1);
  MouseAt(row, column, 0);
}

void ScriptedMachine::Then(std::function<void()> action) {
  // It does not hold, so the step queued after it is applied in the same poll.
  Push(Watch::Any, false, std::move(action));
}

int ScriptedMachine::UnusedChecks() const {
  int checks = 0;
  for (const Step& step : Script) checks += step.Holds ? 0 : 1;
  return checks;
}

void ScriptedMachine::Poll(Watch kind) {
  // A typed key lasts until the program has taken it, and a few polls more.
  const bool keyWaiting = Waiting == Watch::Any && !KeyBuffer.empty();
  // A shift or mouse step counts down on polls of its own kind, a key step on any poll once the
  // buffer is empty. The hold starts at 3, so the next step comes at the third counting poll.
  if (HoldLeft > 0 && !keyWaiting && (Waiting == Watch::Any || Waiting == kind)) --HoldLeft;
  while (HoldLeft == 0 && !Script.empty()) {
    Step step = std::move(Script.front());
    // Off the queue before it runs, so an action may itself queue steps.
    Script.pop_front();
    step.Apply();
    StepPolls = 0;
    if (step.Holds) {
      Waiting = step.Kind;
      HoldLeft = kHoldPolls;
    }
  }
  if (Script.empty() && KeyBuffer.empty()) {
    // Throws at the 201st idle poll in a row; an untaken key counts towards a stall instead.
    if (++IdlePolls > kIdlePolls) {
      IdlePolls = 0;
      FinalScreen = Screen;
      throw ScriptExhausted{false};
    }
  } else {
    IdlePolls = 0;
    if (++StepPolls > kStallPolls) {
      FinalScreen = Screen;
      throw ScriptExhausted{true};
    }
  }
}

std::string ScriptedMachine::ReadKeystroke() {
  Poll(Watch::Keyboard);
  if (KeyBuffer.empty()) return "";
  std::string key = std::move(KeyBuffer.front());
  KeyBuffer.pop_front();
  return key;
}

std::uint8_t ScriptedMachine::ShiftFlags() {
  Poll(Watch::Shift);
  return Shift;
}

MouseRegisters ScriptedMachine::MouseInterrupt(MouseRegisters registers) {
  ++MouseDriverCalls;
  if (AnswerPointerVisibility(registers, PointerCounter, Mouse != MouseSetup::ResetAnswersZero))
    return registers;
  if (registers.AX == 3) {
    Poll(Watch::Mouse);
    registers.BX = static_cast<std::int16_t>(Buttons);
    registers.CX = static_cast<std::int16_t>(PointerX);
    registers.DX = static_cast<std::int16_t>(PointerY);
  }
  return registers;
}

std::uint8_t ScriptedMachine::PeekByte(std::uint32_t address) {
  if (address == kDisplayPortLowByte) return DisplayPortByte;
  return MouseVectorByte(address, Mouse == MouseSetup::NoVector     ? MouseVectorKind::Empty
                                  : Mouse == MouseSetup::IretVector ? MouseVectorKind::Iret
                                                                    : MouseVectorKind::Driver);
}

void ScriptedMachine::WriteLpt1(std::string_view bytes) {
  // Each queued code fails one call before anything is recorded.
  if (!Lpt1Failures.empty()) {
    const std::int16_t code = Lpt1Failures.front();
    Lpt1Failures.pop_front();
    throw RuntimeError{code};
  }
  Printed.append(bytes);
  JobSoFar.append(bytes);
  ++Lpt1Writes;
}

void ScriptedMachine::EndLpt1Job(PrintoutEnd end) {
  // A failed end keeps JobSoFar, so the next end that succeeds records those bytes.
  if (end == PrintoutEnd::Completed && !Lpt1EndFailures.empty()) {
    const std::int16_t code = Lpt1EndFailures.front();
    Lpt1EndFailures.pop_front();
    throw RuntimeError{code};
  }
  Lpt1Jobs.push_back({std::move(JobSoFar), end});
  JobSoFar.clear();
}

namespace {
std::string ColourMap(const ScreenMemory& screen, bool background) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const int attr = screen.At(row, column).Attr;
      // Attribute 0x1F gives '1' as background and 'F' as foreground.
      out += kHex[background ? attr >> 4 : attr & 15];
    }
    out += '\n';
  }
  return out;
}
}  // namespace

std::string ScreenSpan(const ScreenMemory& screen, int row, int column, int width) {
  std::string bytes;
  // Clips at the right edge; the row and first column must be on the screen.
  for (int c = column; c < column + width && c <= kScreenColumns; ++c)
    bytes += static_cast<char>(screen.At(row, c).Char);
  return Cp437ToUtf8(bytes);
}

std::string ScreenRow(const ScreenMemory& screen, int row) {
  return ScreenSpan(screen, row, 1, kScreenColumns);
}

std::string ScreenText(const ScreenMemory& screen) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) out += ScreenRow(screen, row) + "\n";
  return out;
}

std::string ForegroundMap(const ScreenMemory& screen) { return ColourMap(screen, false); }
std::string BackgroundMap(const ScreenMemory& screen) { return ColourMap(screen, true); }

}  // namespace kx::inline platform
