#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/terminal/terminal_signals.h"

namespace kx::inline platform {

namespace {

// Alternate screen, cursor hidden, mouse buttons and drags in SGR form, the kitty keyboard
// protocol (disambiguate, event types, alternate keys, all keys, text) and its query.
constexpr std::string_view kEnterModes =
    "\x1b[?1049h\x1b[?25l\x1b[?7h\x1b[?1002h\x1b[?1006h\x1b[>31u\x1b[?u";
constexpr std::string_view kLeaveModes =
    "\x1b[<u\x1b[?1006l\x1b[?1002l\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";
// xterm's "meta sends escape": with its default resources Alt+F is the text "æ", not ESC f.
// Its setting is saved first and put back as it was.
constexpr std::string_view kMetaSendsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kMetaSendsEscapeBack = "\x1b[?1036r";

}  // namespace

TerminalSession::~TerminalSession() {
  Leave();
  if (Writer >= 0) ::close(Writer);
}

void TerminalSession::Enter() {
  if (Active) return;
  if (!Saved && tcgetattr(Input, &Original) == 0) Saved = true;
  if (Writer < 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(Output);
    Writer = ::open(self.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  termios raw = Original;
  cfmakeraw(&raw);
  // Ctrl+C and Ctrl+Z stay signals; Ctrl+\ is an ordinary key, so it cannot dump core.
  raw.c_lflag |= ISIG;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (Saved) tcsetattr(Input, TCSANOW, &raw);
  Active = true;
  ArmRestore();
  Write(kEnterModes);
  Write(kMetaSendsEscapeOn);
}

std::string TerminalSession::LeaveBytes() const {
  std::string bytes = std::string(kMetaSendsEscapeBack) + std::string(kLeaveModes);
  if (SizeAsked && SizeFound)
    bytes += "\x1b[8;" + std::to_string(SizeFound->Rows) + ";" +
             std::to_string(SizeFound->Columns) + "t";
  return bytes;
}

void TerminalSession::ArmRestore() const {
  ArmEmergencyRestore(Input, Saved ? &Original : nullptr, Writer >= 0 ? Writer : Output,
                      LeaveBytes());
}

void TerminalSession::AskSize(TerminalSize wanted) {
  if (!SizeFound) SizeFound = Size();
  Write("\x1b[8;" + std::to_string(wanted.Rows) + ";" + std::to_string(wanted.Columns) + "t");
  SizeWanted = wanted;
}

void TerminalSession::NoteSize(TerminalSize now) {
  if (SizeWanted && now == *SizeWanted)
    SizeAsked = SizeWanted;
  else
    SizeAsked.reset();
  if (Active) ArmRestore();
}

void TerminalSession::Leave() {
  if (!Active) return;
  Active = false;
  // A terminal that stopped reading would never take them, nor drain: on the way out the
  // bytes go as far as it takes them, and the modes go back at once.
  const std::string bytes = LeaveBytes();
  if (EndPending())
    WriteBriefly(Writer >= 0 ? Writer : Output, bytes.data(), bytes.size());
  else
    Write(bytes);
  if (Saved && tcsetattr(Input, EndPending() ? TCSANOW : TCSADRAIN, &Original) != 0 &&
      errno == EINTR)
    tcsetattr(Input, TCSANOW, &Original);
  DisarmEmergencyRestore();  // only now: a second signal meanwhile still restores
  // Given back: a return (from Ctrl+Z) asks again.
  if (SizeAsked) SizeFound.reset();
  SizeAsked.reset();
  SizeWanted.reset();
}

void WriteToTerminal(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = WriteWithoutBlocking(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Stopped (XOFF) or not read (a frozen window, a stalled ssh): waits for room, but gives
    // the rest up when a signal ends the program meanwhile.
    if (n < 0 && errno == EAGAIN && WaitUntilWritable(fd)) continue;
    if (n <= 0) return;  // the terminal is gone (a hang-up), or the program ends
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TerminalSession::Write(std::string_view bytes) const {
  WriteToTerminal(Writer >= 0 ? Writer : Output, bytes);
}

TerminalSize TerminalSession::Size() const {
  winsize size{};
  if (ioctl(Output, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return TerminalSize{};
  return TerminalSize{size.ws_row, size.ws_col};
}

std::size_t TerminalSession::Read(char* buffer, std::size_t size, int timeoutMs, int wakeFd) {
  pollfd fds[2] = {{Input, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  if (::poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs) <= 0 ||
      (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
    return 0;
  const ssize_t n = ::read(Input, buffer, size);
  if (n > 0) return static_cast<std::size_t>(n);
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) HungUp = true;
  return 0;
}

}  // namespace kx::inline platform
