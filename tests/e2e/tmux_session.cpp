/*
 * Runs a program in a detached tmux pane and observes it from outside: each operation starts a
 * tmux client through Run, and what the client prints is split into lines by Tmux. Start has to
 * succeed before Send, Cells, Screen or the waits mean anything, since they reach the server
 * through the socket that Start's new-session brings to life. Cells turns the escape sequences of
 * one capture into a fixed grid, with a Pen holding the current colours. The waits have no event
 * to rely on, so they capture again and again until the picture fits or time runs out.
 */
#include "tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace kx::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kRows = 25, kColumns = 80;

// Runs a program with these arguments; its standard output, or nothing when it failed.
std::string Run(const std::vector<std::string>& arguments, bool& ok) {
  // The child writes into this pipe and the parent reads it until end of file. The exit status
  // comes through ok, while the text read so far is returned whatever ok says.
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::unsetenv("TMUX");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    // execvp finds the end of the arguments by this null pointer. The pointers refer into the
    // strings of arguments, which stay alive until the program image is replaced.
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[65536];
  // End of file comes once no write end is open, hence the parent's close above. Reading comes
  // before waitpid because a child whose output exceeds the pipe's capacity would otherwise block
  // in write while the parent waits for it.
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A program that could not be executed leaves the child with 127, and one killed by a signal
  // fails WIFEXITED, so both set ok to false.
  ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return text;
}

std::string TemporaryFolder() {
  // mkdtemp replaces the six X in place and creates the folder, so the string passed in is also
  // the result.
  std::string pattern = (fs::temp_directory_path() / "kronalyx-tmux-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string Hex(unsigned char byte) {
  // Two digits and the terminating null. The parameter is unsigned so that a byte such as E2h
  // prints as e2 and is not sign-extended to eight digits.
  char text[3];
  std::snprintf(text, sizeof text, "%02x", byte);
  return text;
}

// The line-drawing set as libvterm shows it, for what capture-pane gives between SO and SI.
std::string DecGraphic(char c) {
  // A character without an entry comes back unchanged, so spaces and other text drawn while the
  // set is active survive. For example 'q' gives ─ and 'A' stays 'A'.
  static const std::pair<char, const char*> kGlyphs[] = {
      {'`', "◆"}, {'a', "▒"}, {'f', "°"}, {'g', "±"}, {'j', "┘"}, {'k', "┐"}, {'l', "┌"},
      {'m', "└"}, {'n', "┼"}, {'q', "─"}, {'t', "├"}, {'u', "┤"}, {'v', "┴"}, {'w', "┬"},
      {'x', "│"}, {'y', "≤"}, {'z', "≥"}, {'{', "π"}, {'}', "£"}, {'~', "·"}};
  for (const auto& [key, glyph] : kGlyphs)
    if (key == c) return glyph;
  return std::string(1, c);
}

// The colours and attributes capture-pane -e carries from cell to cell, and across rows.
struct Pen {
  // -1 stands for the terminal's default colour and -2 for a 24-bit colour; other values come from
  // DosOfAnsiIndex.
  int Foreground = -1, Background = -1;
  bool Bold = false, Reverse = false, Blink = false;

  // Takes the parameters of one SGR sequence from left to right, so order matters: 0;1;34 resets,
  // then sets bold, then the foreground from index 4. An empty list is a reset, as ESC [ m is. The
  // bright ranges continue at index 8, so 94 becomes 94 - 90 + 8 = 12. Unknown parameters are
  // ignored.
  void Apply(const std::vector<int>& params) {
    if (params.empty()) *this = Pen{};
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int p = params[i];
      if (p == 0)
        *this = Pen{};
      else if (p == 1)
        Bold = true;
      else if (p == 5)
        Blink = true;
      else if (p == 7)
        Reverse = true;
      else if (p == 22)
        Bold = false;
      else if (p == 25)
        Blink = false;
      else if (p == 27)
        Reverse = false;
      else if (p >= 30 && p <= 37)
        Foreground = DosOfAnsiIndex(p - 30);
      else if (p == 39)
        Foreground = -1;
      else if (p >= 40 && p <= 47)
        Background = DosOfAnsiIndex(p - 40);
      else if (p == 49)
        Background = -1;
      else if (p >= 90 && p <= 97)
        Foreground = DosOfAnsiIndex(p - 90 + 8);
      else if (p >= 100 && p <= 107)
        Background = DosOfAnsiIndex(p - 100 + 8);
      else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
        (p == 38 ? Foreground : Background) = DosOfAnsiIndex(params[i + 2]);
        // Steps over the 5 and the colour index. Without it the rest of 38;5;7 would be read as
        // attributes and switch on blink and reverse.
        i += 2;
      } else if ((p == 38 || p == 48) && i + 4 < params.size() && params[i + 1] == 2) {
        (p == 38 ? Foreground : Background) = -2;  // the program sends no 24-bit colour here
        // Steps over the 2 and the three colour components, for the same reason.
        i += 4;
      }
    }
  }
};

}  // namespace

const char* EmulatorName(Emulator emulator) {
  switch (emulator) {
    case Emulator::TmuxAsXterm:
      return "TmuxAsXterm";
    case Emulator::TmuxAsTmux:
      return "TmuxAsTmux";
    case Emulator::ScreenInTmux:
      return "ScreenInTmux";
  }
  return "";
}

// Socket is built from Folder, which works because the class declares Folder first and members are
// initialised in that order. No tmux server runs yet after construction.
TmuxSession::TmuxSession(Emulator emulator)
    : Kind(emulator), Folder(TemporaryFolder()), Socket(Folder / "tmux.socket") {
  fs::create_directories(Folder / "C");
  fs::create_directories(Folder / "screen");
  // GNU screen refuses a socket folder that other users can enter, so the mode must be 700
  // whatever the umask gave.
  fs::permissions(Folder / "screen", fs::perms::owner_all);
  // No start-up message over the screen; on the pane's hang-up screen ends, never detaches.
  std::ofstream(Folder / "screenrc") << "startup_message off\nautodetach off\n";
}

// The server goes first, because the socket needed to reach it lies in Folder. The error_code
// overload keeps a failed removal from throwing out of the destructor.
TmuxSession::~TmuxSession() {
  if (Started) Tmux({"kill-server"});
  std::error_code ignored;
  fs::remove_all(Folder, ignored);
}

std::vector<std::string> TmuxSession::Tmux(std::vector<std::string> arguments, bool* ok) {
  std::vector<std::string> command = {"tmux", "-u", "-S", Socket.string(), "-f", "/dev/null"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  bool succeeded = false;
  const std::string text = Run(command, succeeded);
  // A caller that passes no ok is not told of a failure and sees just the lines that were printed,
  // if there were any.
  if (ok) *ok = succeeded;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final newline adds no empty line, but empty lines in between are kept, as row numbers depend
  // on them: "a\n\nb\n" gives "a", "" and "b".
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

void TmuxSession::Start(const Environment& environment) {
  // The TERM value the program itself sees. For screen in tmux it is also given to screen with -T,
  // while screen's own TERM describes the pane around it.
  const std::string term = Kind == Emulator::TmuxAsTmux ? "tmux-256color" : "xterm-256color";
  std::vector<std::string> program = {"env", "-u", "NO_COLOR", "-u", "COLORTERM"};
  for (std::string setting : {"TERM=" + term, std::string("LC_ALL=C.UTF-8"),
                              "KRONALYX_DRIVE_C=" + (Folder / "C").string(),
                              "KRONALYX_LPT1=" + (Folder / "C" / "LPT1.PRN").string()})
    program.push_back(setting);
  // env applies assignments in order after its -u removals, so a setting of the caller replaces a
  // default of the same name, and can bring NO_COLOR back.
  for (const auto& [name, value] : environment) program.push_back(name + "=" + value);
  program.push_back(KRONALYX_BINARY);
  std::vector<std::string> pane;
  if (Kind == Emulator::ScreenInTmux) {
    // STY is removed so that screen does not take itself to be running inside another screen
    // session.
    pane = {"env",
            "-u",
            "STY",
            "TERM=tmux-256color",
            "SCREENDIR=" + (Folder / "screen").string(),
            "screen",
            "-U",
            "-c",
            (Folder / "screenrc").string(),
            "-T",
            term};
  }
  pane.insert(pane.end(), program.begin(), program.end());
  // The closing -- ends tmux's own options, so that the -u flags further on reach env.
  std::vector<std::string> arguments = {
      "new-session", "-d", "-x", std::to_string(kColumns), "-y", std::to_string(kRows), "--"};
  arguments.insert(arguments.end(), pane.begin(), pane.end());
  bool ok = false;
  Tmux(arguments, &ok);
  if (!ok) throw std::runtime_error("tmux new-session failed");
  // Set after success alone, so the destructor does not ask a server that never started to quit.
  Started = true;
}

// Hexadecimal form passes control bytes through as they are, where plain send-keys arguments could
// be taken for key names. Esc f is sent as 1b 66.
void TmuxSession::Send(std::string_view bytes) {
  std::vector<std::string> arguments = {"send-keys", "-H"};
  for (char c : bytes) arguments.push_back(Hex(static_cast<unsigned char>(c)));
  Tmux(arguments);
}

// -e keeps the colours and -N the trailing spaces, so WaitStable also notices a change that
// touches colours alone.
std::string TmuxSession::Capture() {
  std::string text;
  for (const std::string& line : Tmux({"capture-pane", "-p", "-e", "-N"})) text += line + "\n";
  return text;
}

// Returns exactly 25 x 80 = 2000 cells: missing rows and short rows are filled up, and longer rows
// are cut. Each character is taken to be one column wide. The pen and the line-drawing state live
// outside the row loop because a capture does not repeat them at the start of a row.
std::vector<ScreenCell> TmuxSession::Cells() {
  std::vector<ScreenCell> cells;
  Pen pen;
  bool lineDrawing = false;  // shifted out to the line-drawing set
  const std::vector<std::string> lines = Tmux({"capture-pane", "-p", "-e", "-N"});
  for (int row = 0; row < kRows; ++row) {
    const std::string line = row < static_cast<int>(lines.size()) ? lines[row] : "";
    std::size_t column = 0;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        std::size_t end = i + 2;
        std::vector<int> params;
        // -1 means that no digit of the current parameter has been seen, which tells an omitted
        // one, counted as 0, from none at all. In 1;31 the semicolon stores 1, then the digits
        // build 3 * 10 + 1 = 31.
        int value = -1;
        while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) ||
                                     line[end] == ';' || line[end] == ':')) {
          if (line[end] == ';' || line[end] == ':') {
            params.push_back(value < 0 ? 0 : value);
            value = -1;
          } else {
            value = (value < 0 ? 0 : value * 10) + (line[end] - '0');
          }
          ++end;
        }
        // ESC [ m leaves the list empty, while a trailing separator still yields a last 0: 1;
        // becomes 1, 0.
        if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 0 : value);
        // Sequences with another final byte are skipped without touching the pen, and none of them
        // takes up a column.
        if (end < line.size() && line[end] == 'm') pen.Apply(params);
        i = end + 1;
        continue;
      }
      if (line[i] == '\x0e' || line[i] == '\x0f') {
        lineDrawing = line[i++] == '\x0e';
        continue;
      }
      const auto lead = static_cast<unsigned char>(line[i]);
      // The lead byte of a UTF-8 character tells its length: ─ begins with E2h and takes three
      // bytes. Cutting elsewhere would split one glyph over several cells.
      const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      ScreenCell cell;
      cell.Text = lineDrawing && length == 1 ? DecGraphic(line[i]) : line.substr(i, length);
      cell.Foreground = pen.Foreground;
      cell.Background = pen.Background;
      cell.Bold = pen.Bold;
      cell.Reverse = pen.Reverse;
      cell.Blink = pen.Blink;
      if (column < static_cast<std::size_t>(kColumns)) cells.push_back(cell);
      ++column;
      i += length;
    }
    // A row that ended after 75 characters gets five more cells here, in the colours the pen has
    // at that point but without its attributes.
    for (; column < static_cast<std::size_t>(kColumns); ++column) {
      ScreenCell blank;
      blank.Foreground = pen.Foreground;
      blank.Background = pen.Background;
      cells.push_back(blank);
    }
  }
  return cells;
}

std::string TmuxSession::Screen() {
  std::string text;
  for (const std::string& line : Tmux({"capture-pane", "-p"})) text += line + "\n";
  return text;
}

// Rows count from 1, and 0 searches all of them; text that wraps onto the next row is not found.
// The clock is read after the search, so even a deadline of zero examines the screen once.
bool TmuxSession::WaitForText(std::string_view text, int row, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const std::vector<std::string> lines = Tmux({"capture-pane", "-p"});
    for (int r = row ? row : 1; r <= (row ? row : kRows); ++r)
      if (r <= static_cast<int>(lines.size()) && lines[r - 1].find(text) != std::string::npos)
        return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
}

// Takes at least 500 ms even on a still screen. The comparison comes before the clock, so a match
// in the last pair still counts.
bool TmuxSession::WaitStable(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::string last = Capture();
  for (;;) {
    std::this_thread::sleep_for(500ms);
    const std::string now = Capture();
    if (now == last) return true;
    last = now;
    if (std::chrono::steady_clock::now() > end) return false;
  }
}

}  // namespace kx::e2e
