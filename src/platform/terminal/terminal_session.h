#pragma once
// The terminal as a device: raw mode and the modes the program needs, its size, reads that
// wait until input comes, a signal wakes them or their time is up, and writes that go out
// whole unless the terminal stopped reading and a signal ends the program meanwhile. Leave()
// puts back what Enter() found, as far as it can without waiting on such a terminal.

#include <termios.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kx::platform {

struct TerminalSize {
  int Rows = 25, Columns = 80;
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
  // Modes off, colours reset, cursor shown, normal screen, the tty as it was; safe to repeat.
  void Leave();
  bool Entered() const { return Active; }
  int InputFd() const { return Input; }

  void Write(std::string_view bytes) const;
  TerminalSize Size() const;
  // Waits up to timeoutMs (-1: for ever) for input, or until wakeFd is readable; reads what
  // is there into buffer. 0 when nothing came.
  std::size_t Read(char* buffer, std::size_t size, int timeoutMs, int wakeFd = -1);
  // Bytes read ahead (during the start-up probe) that the next reads give first.
  void PutBack(std::string bytes) { Unread = std::move(bytes) + Unread; }
  // The terminal has hung up: reads give an end of file.
  bool Gone() const { return HungUp; }

 private:
  // What Leave writes: every mode off and put back.
  static std::string LeaveBytes();
  int Input, Output;
  // The terminal opened again, non-blocking, so that a wait for it can also wait for signals
  // without making the descriptor the shell shares non-blocking; -1 when it could not be.
  int Writer = -1;
  bool Active = false;
  bool Saved = false;
  bool HungUp = false;
  termios Original{};
  std::string Unread;
};

}  // namespace kx::platform
