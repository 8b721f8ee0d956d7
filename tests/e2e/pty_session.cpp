/*
 * Runs a program on a pseudo-terminal and keeps a libvterm model of what it would show, so that
 * tests can type, wait and read the screen. Start builds the model, forks the child and makes the
 * master side non-blocking. After that, Pump is the one place that reads output: it adds the raw
 * bytes to Written and feeds them to libvterm, whose callbacks update the session's flags or send
 * answers back. The screen getters read that model and do not pump, so they show the state as of
 * the last Pump, which the waits call in a loop.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace kx::e2e {

namespace fs = std::filesystem;

// libvterm keeps a pointer to Callbacks, so this struct has to live as long as Vt. Screen belongs
// to Vt and goes with vterm_free.
struct PtySession::Terminal {
  VTerm* Vt = nullptr;
  VTermScreen* Screen = nullptr;
  VTermScreenCallbacks Callbacks{};
};

// Static functions, because libvterm takes plain C function pointers; user is the PtySession that
// Start registered.
struct TerminalAccess {
  static int SetProp(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) session->AltScreen = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) session->CursorShown = value->boolean != 0;
    return 1;
  }
  // What the terminal answers (device attributes) goes back to the program, as it would.
  static void Answer(const char* bytes, size_t length, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (session->HoldAnswers)
      session->HeldAnswers.append(bytes, length);
    else if (session->Master >= 0) [[maybe_unused]]
      auto n = ::write(session->Master, bytes, length);
  }
};

namespace {

// Encodes one code point as one to four bytes: U+2500 takes the third branch and becomes E2 94 80.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Indexed by DOS number, each entry 0xRRGGBB, so entry 1 is blue and entry 4 red.
constexpr std::uint32_t kVgaRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The default test comes first, because a default colour also carries an ordinary value that could
// match one of the 16. An RGB colour must match exactly: AA, 55, 00 gives 6, while AA, 55, 01
// gives -2.
int DosColour(const VTermColor& colour, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return DosOfAnsiIndex(colour.indexed.idx);
  const std::uint32_t rgb = (std::uint32_t{colour.rgb.red} << 16) |
                            (std::uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
  for (int dos = 0; dos < 16; ++dos)
    if (kVgaRgb[dos] == rgb) return dos;
  return -2;
}

std::string TemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "kronalyx-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

// Index 9 is bright red: 9 & 7 is 1, which maps to 4, and the kept bit 8 makes it 12.
int DosOfAnsiIndex(int index) {
  // ANSI counts the colours red first, DOS blue first; both add 8 for the bright ones.
  static constexpr int kDosOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return index < 16 ? kDosOfAnsi[index & 7] + (index & 8) : -2;
}

PtySession::PtySession() : Drive(TemporaryFolder()), Vt(new Terminal) {}

PtySession::~PtySession() {
  // A set Status means the child was already reaped, and its pid may by now belong to another
  // process.
  if (Child > 0 && !Status) {
    ::kill(Child, SIGKILL);
    int status = 0;
    ::waitpid(Child, &status, 0);
  }
  if (Master >= 0) ::close(Master);
  if (Vt->Vt) vterm_free(Vt->Vt);
  delete Vt;
  std::error_code ignored;
  fs::remove_all(Drive, ignored);
}

std::filesystem::path PtySession::TerminalPath() const { return ::ptsname(Master); }

void PtySession::Start(const Environment& environment, int rows, int columns, std::string program,
                       std::vector<std::string> arguments) {
  Vt->Vt = vterm_new(rows, columns);
  vterm_set_utf8(Vt->Vt, 1);
  vterm_output_set_callback(Vt->Vt, &TerminalAccess::Answer, this);
  Vt->Screen = vterm_obtain_screen(Vt->Vt);
  Vt->Callbacks.settermprop = &TerminalAccess::SetProp;
  vterm_screen_set_callbacks(Vt->Screen, &Vt->Callbacks, this);
  // Without the alternate buffer, libvterm could not bring back the normal screen when the program
  // leaves the alternate one.
  vterm_screen_enable_altscreen(Vt->Screen, 1);
  vterm_screen_reset(Vt->Screen, 1);

  Environment settings = {{"TERM", "xterm-256color"},
                          {"KRONALYX_DRIVE_C", Drive.string()},
                          {"KRONALYX_LPT1", (Drive / "LPT1.PRN").string()},
                          {"NO_COLOR", ""},
                          {"COLORTERM", ""},
                          {"LC_ALL", "C.UTF-8"}};
  // The caller's entries go last and are applied in order, so they win: NO_COLOR is first unset by
  // the default, then set by a given "1".
  settings.insert(settings.end(), environment.begin(), environment.end());
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  Child = forkpty(&Master, nullptr, nullptr, &size);
  if (Child < 0) throw std::runtime_error("forkpty failed");
  if (Child == 0) {
    // As a user's shell starts it, whatever the test runner ignores or blocks (a background
    // job of a shell without job control ignores SIGINT and SIGQUIT).
    for (int number = 1; number < NSIG; ++number) ::signal(number, SIG_DFL);
    // An ignored signal and a blocked mask both survive execv, so each is reset here in the child.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const auto& [name, value] : settings) {
      if (value.empty())
        ::unsetenv(name.c_str());
      else
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // execv needs the closing null. If it fails, the child leaves with 127 through _exit, which
    // skips the destructors and exit handlers inherited from the test process.
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(Master, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else {
      // Reading also frees a program that is itself stuck writing to a full pty and so cannot get
      // to its input.
      Pump(1);  // the program must read before more fits
    }
  }
}

// ms limits only the wait for the first bytes; whatever is ready is then drained until read has
// nothing more or fails, as it does once the program's side is closed.
void PtySession::Pump(int ms) {
  pollfd fd{Master, POLLIN, 0};
  if (::poll(&fd, 1, ms) <= 0) return;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(Master, buffer, sizeof buffer);
    if (n <= 0) break;
    Written.append(buffer, static_cast<std::size_t>(n));
    vterm_input_write(Vt->Vt, buffer, static_cast<std::size_t>(n));
  }
  vterm_screen_flush_damage(Vt->Screen);
}

bool PtySession::WaitForText(std::string_view text, int row, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  int rows = 0, columns = 0;
  vterm_get_size(Vt->Vt, &rows, &columns);
  for (;;) {
    Pump(10);
    // Row 0 scans 1 to rows, and row 5 scans just 5. Text that wraps across two rows is not found.
    for (int r = row ? row : 1; r <= (row ? row : rows); ++r)
      if (Row(r).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > end) return false;
  }
}

// Quiet is counted from the call or from the last growth of Written, so a program that is already
// silent passes after quiet. Redrawing the same text still counts as a change.
bool PtySession::WaitStable(std::chrono::milliseconds quiet, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  auto lastChange = std::chrono::steady_clock::now();
  std::size_t seen = Written.size();
  for (;;) {
    Pump(10);
    const auto now = std::chrono::steady_clock::now();
    if (Written.size() != seen) {
      seen = Written.size();
      lastChange = now;
    } else if (now - lastChange >= quiet) {
      return true;
    }
    if (now > end) return false;
  }
}

ScreenCell PtySession::Cell(int row, int column) const {
  VTermScreenCell cell{};
  // libvterm counts from 0, the callers from 1.
  vterm_screen_get_cell(Vt->Screen, VTermPos{row - 1, column - 1}, &cell);
  ScreenCell out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
    AppendUtf8(out.Text, cell.chars[i]);
  if (out.Text.empty()) out.Text = " ";
  // The colours are reported as set; Reverse does not swap them.
  out.Foreground = DosColour(cell.fg, false);
  out.Background = DosColour(cell.bg, true);
  out.Bold = cell.attrs.bold;
  out.Reverse = cell.attrs.reverse;
  out.Blink = cell.attrs.blink;
  return out;
}

std::string PtySession::Row(int row) const {
  int rows = 0, columns = 0;
  vterm_get_size(Vt->Vt, &rows, &columns);
  std::string out;
  // A character may take several bytes, so an offset in this string is not always a column.
  for (int column = 1; column <= columns; ++column) out += Cell(row, column).Text;
  return out;
}

std::string PtySession::Screen() const {
  int rows = 0, columns = 0;
  vterm_get_size(Vt->Vt, &rows, &columns);
  std::string out;
  for (int row = 1; row <= rows; ++row) out += Row(row) + "\n";
  return out;
}

void PtySession::ReleaseAnswers() {
  // Cleared first, because Send may pump and bring new answers; appending those to HeldAnswers
  // would change the string that Send is still reading from.
  HoldAnswers = false;
  Send(HeldAnswers);
  HeldAnswers.clear();
}

void PtySession::Resize(int rows, int columns) {
  // The model is resized before the program hears of it, so that its redraw lands on a grid of the
  // new size.
  vterm_set_size(Vt->Vt, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(Master, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
}

void PtySession::Signal(int signal) { ::kill(Child, signal); }

termios PtySession::LineSettings() const {
  termios settings{};
  // On the master, the kernel answers with the settings of the program's side.
  if (::tcgetattr(Master, &settings) != 0) throw std::runtime_error("tcgetattr failed");
  return settings;
}

std::optional<int> PtySession::WaitExit(std::chrono::milliseconds deadline) {
  return AwaitExit(deadline, true);
}

std::optional<int> PtySession::WaitExitUnread(std::chrono::milliseconds deadline) {
  return AwaitExit(deadline, false);
}

// A child can be reaped only once, so the result stays in Status and later calls return it at
// once. With read, the pty is drained meanwhile, so that a program with much to write can reach
// its end.
std::optional<int> PtySession::AwaitExit(std::chrono::milliseconds deadline, bool read) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!Status) {
    if (read)
      Pump(10);
    else
      std::this_thread::sleep_for(10ms);
    int status = 0;
    if (::waitpid(Child, &status, WNOHANG) == Child) {
      // Exit code 3 stays 3; death by SIGTERM, signal 15, gives 143.
      Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (read) Pump(50);  // the last bytes still in the pty
      break;
    }
    if (std::chrono::steady_clock::now() > end) break;
  }
  return Status;
}

void PtySession::AddDataFile(const std::string& name, std::string_view bytes) {
  std::filesystem::create_directories(Drive / "KRONALYX");
  // The explicit length keeps zero bytes, and the temporary stream is closed when the statement
  // ends, so the file is complete on return.
  std::ofstream(Drive / "KRONALYX" / name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kx::e2e
