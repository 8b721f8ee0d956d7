#include "platform/terminal/terminal_machine.h"

#include <algorithm>
#include <csignal>
#include <ctime>

#include "platform/mouse_driver.h"
#include "platform/runtime_error.h"
#include "platform/terminal/repeat_probe.h"
#include "platform/terminal/terminal_signals.h"

namespace kx::inline platform {

namespace {

constexpr int kExitOnSignal = 128;  // the shell's way: 128 + the signal's number
const std::string kF10 = {'\0', 68};

}  // namespace

TerminalMachine::TerminalMachine(DriveC drive, Lpt1Printer& printer, TerminalSettings settings,
                                 int inputFd, int outputFd)
    : Machine(std::move(drive)),
      Printer(printer),
      Settings(settings),
      Session(inputFd, outputFd),
      Renderer(settings.Renderer, [this](std::string_view bytes) { Session.Write(bytes); }) {
  Decoder.EightBit = !IsUtf8Charset(settings.Renderer.Charset);
  // Keys too: with the kitty protocol Ctrl+C is one, and a printer may wait for long.
  Printer.WhileWaiting = [this] {
    TakeInput(0);
    HandleSignals();
  };
}

TerminalMachine::~TerminalMachine() {
  Printer.WhileWaiting = nullptr;
  Printer.WakeFds.clear();
  Session.Leave();
}

void TerminalMachine::Start() {
  InstallSignalHandlers();
  Printer.WakeFds = {SignalWakeFd(), Session.InputFd()};
  Resume();  // its Leave does nothing before the first Enter
}

void TerminalMachine::SetTextMode() { Renderer.Invalidate(); }

std::int64_t TerminalMachine::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               Epoch)
      .count();
}

std::string TerminalMachine::ReadKeystroke() {
  Pump();
  if (TooSmall) return "";
  std::string key = Queue.ReadKeystroke();
  if (!key.empty()) IdlePolls = 0;  // the program has something to act on before it sleeps
  return key;
}

std::uint8_t TerminalMachine::ShiftFlags() {
  Pump();
  return TooSmall ? 0 : Queue.ShiftFlags();
}

MouseRegisters TerminalMachine::MouseInterrupt(MouseRegisters registers) {
  if (AnswerPointerVisibility(registers, PointerCounter, true)) return registers;
  if (registers.AX == 3) {
    Pump();
    PointerState pointer = TooSmall ? Queue.Pointer() : Queue.ReadPointer();
    if (TooSmall) pointer.Buttons = 0;
    registers.BX = static_cast<std::int16_t>(pointer.Buttons);
    registers.CX = static_cast<std::int16_t>((pointer.Column - 1) * 8);
    registers.DX = static_cast<std::int16_t>((pointer.Row - 1) * 8);
  }
  return registers;
}

std::uint8_t TerminalMachine::PeekByte(std::uint32_t address) {
  if (address == kDisplayPortLowByte) return Settings.Monochrome() ? 0xB4 : 0xD4;
  return MouseVectorByte(address, MouseVectorKind::Driver);
}

std::string TerminalMachine::TodayDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

void TerminalMachine::Pump() {
  HandleSignals();
  if (Flush()) IdlePolls = 0;
  bool news = TakeInput(WaitMs());
  if (Decoder.Pending() &&
      Decoder.Timeout(static_cast<int>(NowMs() - LastByteMs)) == DecodeResult::Accepted) {
    std::vector<InputEvent> events;
    events.swap(Decoder.Events);
    for (const InputEvent& event : events) Deliver(event);
    news = true;
  }
  HandleSignals();
  IdlePolls = news || Queue.Busy() ? 0 : IdlePolls + 1;
}

int TerminalMachine::WaitMs() const {
  // The program has settled when its polls bring no news: it sleeps until the terminal, a
  // signal or the one deadline it has, the end of a lone Esc's wait.
  if (IdlePolls < kPollsBeforeWait || Queue.Busy()) return 0;
  if (!Decoder.Pending()) return -1;
  return std::max(InputDecoder::kEscapeWaitMs - static_cast<int>(NowMs() - LastByteMs), 0);
}

bool TerminalMachine::TakeInput(int waitMs) {
  char buffer[16384];
  const std::size_t n = Session.Read(buffer, sizeof buffer, waitMs, SignalWakeFd());
  if (n == 0) return false;
  if (Decoder.EscapeLingers()) Decoder.Timeout(static_cast<int>(NowMs() - LastByteMs));
  LastByteMs = NowMs();
  for (std::size_t i = 0; i < n; ++i) Decoder.Add(static_cast<std::uint8_t>(buffer[i]));
  // Taken out first: delivering may end or stop the program.
  std::vector<InputEvent> events;
  events.swap(Decoder.Events);
  for (const InputEvent& event : events) Deliver(event);
  return true;
}

void TerminalMachine::Deliver(const InputEvent& event) {
  if (event.What == InputEvent::Kind::CursorReport ||
      event.What == InputEvent::Kind::DeviceAttributes)
    return TakeAnswer(event);
  // The way out that the too-small message names.
  if (TooSmall && event.What == InputEvent::Kind::Key && event.Keystroke == kF10)
    throw ProgramEnd{0, ""};
  // With the kitty protocol Ctrl+C and Ctrl+Z come as keys, not as signals.
  if (event.What == InputEvent::Kind::Key && event.Keystroke == "\x03") {
    std::raise(SIGINT);
    return HandleSignals();
  }
  if (event.What == InputEvent::Kind::Key && event.Keystroke == "\x1a") return Suspend();
  // Nothing typed at a terminal too small for the screen is kept for later.
  if (!TooSmall) Queue.Push(event);
}

void TerminalMachine::TakeAnswer(const InputEvent& event) {
  if (!Probe || !Probe->Answer(event)) return;
  if (Probe->Repeats()) {
    Settings.Renderer.Repeat = true;
    Renderer.AllowRepeat(true);
  }
  Probe.reset();
}

void TerminalMachine::HandleSignals() {
  const PendingSignals pending = TakeSignals();
  if (pending.End != 0) throw ProgramEnd{kExitOnSignal + pending.End, ""};
  if (Session.Gone()) throw ProgramEnd{kExitOnSignal + SIGHUP, ""};
  if (pending.Suspend) Suspend();
  if (pending.Continue) Resume();
  if (pending.Resize) CheckSize();
}

void TerminalMachine::Suspend() {
  if (!StopAllowed()) return;
  LeaveTerminal();
  StopProcess();
  Resume();
}

void TerminalMachine::Resume() {
  // The shell may have changed the modes while the program was stopped, and the terminal
  // may be another one (tmux attached elsewhere): REP waits for its answer again.
  LeaveTerminal();
  Session.Enter();
  Settings.Renderer.Repeat = false;
  Probe.emplace(IsUtf8Charset(Settings.Renderer.Charset));
  Session.Write(Probe->Query());
  CheckSize();
}

void TerminalMachine::LeaveTerminal() {
  if (Session.SizeChanged()) MayAskSize = true;
  Session.Leave();
}

void TerminalMachine::CheckSize() {
  const TerminalSize size = Session.Size();
  Session.NoteSize(size);
  TooSmall = size.Rows < kScreenRows || size.Columns < kScreenColumns;
  if (TooSmall) Queue.Reset();
  RendererOptions options = Settings.Renderer;
  options.TerminalColumns = size.Columns;
  Renderer.SetOptions(options);
  if (!TooSmall) return;
  if (MayAskSize) {
    MayAskSize = false;
    Session.AskSize({std::max(size.Rows, kScreenRows), std::max(size.Columns, kScreenColumns)});
  }
  ShowTooSmall(size);
}

void TerminalMachine::ShowTooSmall(TerminalSize size) {
  std::string text =
      "\x1b[0m\x1b[H\x1b[2JPlease make the terminal at least 80 x 25 (it is " +
      std::to_string(size.Columns) + " x " + std::to_string(size.Rows) + ").\r\n" +
      (InterruptAllowed() ? "F10 or Ctrl+C leaves Kronalyx." : "F10 leaves Kronalyx.");
  if (Settings.InTmux)
    text += "\r\nInside tmux its status line takes a row (tmux set status off frees it).";
  Session.Write(text);
}

bool TerminalMachine::Flush() {
  if (TooSmall) return false;
  std::optional<int> pointer;
  if (PointerCounter >= 0 && Queue.PointerKnown())
    pointer = (Queue.Pointer().Row - 1) * kScreenColumns + Queue.Pointer().Column - 1;
  return Renderer.Render(Screen, pointer) > 0;
}

}  // namespace kx::inline platform
