#pragma once
// The terminal as a device: raw mode and the modes the program needs, its size, reads that
// wait until input comes, a signal wakes them or their time is up, and writes that go out
// whole unless the terminal stopped reading and a signal ends the program meanwhile. Leave()
// puts back what Enter() found, as far as it can without waiting on such a terminal.

#include <termios.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kx::inline platform {

struct TerminalSize {
  int Rows = 25, Columns = 80;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Writes the bytes whole, waiting while the terminal takes none, but no longer once a signal
// ends the program.
void WriteToTerminal(int fd, std::string_view bytes);

class TerminalSession {
 public:
  TerminalSession(int inputFd, int outputFd) : Input(inputFd), Output(outputFd) {}
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void Enter();
  // Modes off, colours reset, the screen cleared with the cursor at the top (a terminal
  // without an alternate screen keeps no picture behind), cursor shown, normal screen, the
  // size as it was, the tty as it was; safe to repeat.
  void Leave();
  bool Entered() const { return Active; }
  int InputFd() const { return Input; }

  void Write(std::string_view bytes) const;
  TerminalSize Size() const;
  // Asks the terminal to take this size (many do; xterm by default does not). Leave puts the
  // first size back while the terminal still has the one asked for, and not once the user has
  // made it another.
  void AskSize(TerminalSize wanted);
  // Takes a size the terminal has now, after a resize.
  void NoteSize(TerminalSize now);
  // The terminal has the size asked for, and Leave will put the first one back.
  bool SizeChanged() const { return SizeAsked.has_value(); }
  // Waits up to timeoutMs (-1: for ever) for input, or until wakeFd is readable; reads what
  // is there into buffer. 0 when nothing came.
  std::size_t Read(char* buffer, std::size_t size, int timeoutMs, int wakeFd = -1);
  // The terminal has hung up: reads give an end of file.
  bool Gone() const { return HungUp; }

 private:
  // What Leave writes: every mode off and put back.
  std::string LeaveBytes() const;
  void ArmRestore() const;
  int Input, Output;
  // The terminal opened again, non-blocking, so that a wait for it can also wait for signals
  // without making the descriptor the shell shares non-blocking; -1 when it could not be.
  int Writer = -1;
  bool Active = false;
  bool Saved = false;
  bool HungUp = false;
  termios Original{};
  std::optional<TerminalSize> SizeFound;   // before AskSize
  std::optional<TerminalSize> SizeWanted;  // asked for, since AskSize
  std::optional<TerminalSize> SizeAsked;   // asked for, while the terminal has it
};

}  // namespace kx::inline platform
