#pragma once
// The real machine: the terminal the program was started in is its monitor, keyboard and
// mouse. Every poll of the keyboard, the shift flags or the pointer draws what changed on the
// screen, takes what the terminal sent, and answers signals; when a few polls in a row bring
// nothing new, the poll sleeps in the kernel until input, a signal or a real deadline.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/lpt1_printer.h"
#include "platform/machine.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/input_queue.h"
#include "platform/terminal/repeat_probe.h"
#include "platform/terminal/screen_renderer.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_settings.h"

namespace kx::inline platform {

class TerminalMachine : public Machine {
 public:
  // Polls without news before they sleep: the program's own state may still change over a
  // few polls of an unchanged input (an Alt tap is seen on the poll after its release).
  static constexpr int kPollsBeforeWait = 16;

  TerminalMachine(DriveC drive, Lpt1Printer& printer, TerminalSettings settings, int inputFd = 0,
                  int outputFd = 1);
  ~TerminalMachine() override;

  // Raw mode, the terminal's modes and the signal handlers, the question what the terminal
  // can do (answered later, among the keys); then the first size check.
  void Start();
  // Puts the terminal back as Start found it (also done by the destructor).
  void Restore() { Session.Leave(); }

  void SetTextMode() override;
  void Beep() override { Session.Write("\a"); }
  std::string ReadKeystroke() override;
  std::uint8_t ShiftFlags() override;
  MouseRegisters MouseInterrupt(MouseRegisters registers) override;
  std::uint8_t PeekByte(std::uint32_t address) override;
  std::string TodayDate() override;
  void WriteLpt1(std::string_view bytes) override { Printer.Write(bytes); }
  void EndLpt1Job(PrintoutEnd end) override { Printer.EndJob(end); }

 private:
  void Pump();
  int WaitMs() const;
  bool TakeInput(int waitMs);
  void Deliver(const InputEvent& event);
  void TakeAnswer(const InputEvent& event);
  void HandleSignals();
  void Suspend();
  void Resume();
  void LeaveTerminal();
  void CheckSize();
  void ShowTooSmall(TerminalSize size);
  bool Flush();
  std::int64_t NowMs() const;

  Lpt1Printer& Printer;
  TerminalSettings Settings;
  TerminalSession Session;
  ScreenRenderer Renderer;
  InputDecoder Decoder;
  InputQueue Queue;
  bool TooSmall = false;
  bool MayAskSize = true;            // the size is asked for once, again after it was given back
  std::optional<RepeatProbe> Probe;  // asked, not yet answered
  int IdlePolls = 0;
  int PointerCounter = -1;  // the driver's show counter; the pointer shows at 0
  std::int64_t LastByteMs = 0;
  std::chrono::steady_clock::time_point Epoch = std::chrono::steady_clock::now();
};

}  // namespace kx::inline platform
