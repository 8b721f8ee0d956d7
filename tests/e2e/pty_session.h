#pragma once
// The real program on a pseudo-terminal, its screen read through libvterm.
//
//   PtySession session;                        // a fresh, empty drive C in a temporary folder
//   session.Start({{"NO_COLOR", "1"}});        // build/kronalyx on an 80 x 25 pty
//   ASSERT_TRUE(session.WaitForText("File"));  // polls until a row shows it (or the deadline)
//   session.Send("\x1b[21~");                  // F10, as xterm sends it
//   EXPECT_EQ(session.WaitExit(), 0);
//   EXPECT_NE(session.Screen().find("Thanks"), std::string::npos);  // the normal screen
//
// Every wait polls the terminal with a generous deadline; none of them is an assertion of
// speed. Rows and columns count from 1.

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx::e2e {

using namespace std::chrono_literals;
using Environment = std::vector<std::pair<std::string, std::string>>;

// One cell as the terminal shows it. Colours are DOS numbers (0 to 15) when the terminal holds
// one of the 16 colours or the exact VGA colour; -1 is the terminal's default; -2 anything else.
struct ScreenCell {
  std::string Text;  // UTF-8; " " for an empty cell
  int Foreground = -1, Background = -1;
  bool Bold = false, Reverse = false, Blink = false;
};

// The DOS number of ANSI colour index 0 to 15, as ScreenCell holds it; -2 past the 16.
int DosOfAnsiIndex(int index);

class PtySession {
 public:
  PtySession();   // makes the temporary drive C
  ~PtySession();  // kills the program if it still runs; removes the drive
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // The host folder of drive C (KRONALYX_DRIVE_C); fill it before Start.
  const std::filesystem::path& DriveC() const { return Drive; }
  // Writes a usage data file of these bytes into the data folder of drive C.
  void AddDataFile(const std::string& name, std::string_view bytes = std::string_view("\0", 1));

  // Starts the program. TERM defaults to xterm-256color, KRONALYX_DRIVE_C to DriveC() and
  // KRONALYX_LPT1 to DriveC()/LPT1.PRN; environment adds to or overrides them (an empty value
  // unsets the variable). NO_COLOR and COLORTERM are unset unless given; LC_ALL is C.UTF-8.
  // arguments follow the program's name on its command line.
  void Start(const Environment& environment = {}, int rows = 25, int columns = 80,
             std::string program = KRONALYX_BINARY, std::vector<std::string> arguments = {});

  void Send(std::string_view bytes);
  // A terminal that answers no query (or a slow link): what libvterm answers is held back
  // until ReleaseAnswers. Set before Start.
  bool HoldAnswers = false;
  void ReleaseAnswers();
  // Takes what the program wrote for up to ms milliseconds.
  void Pump(int ms = 10);

  // Until a row (0: any row) contains text. False at the deadline.
  bool WaitForText(std::string_view text, int row = 0, std::chrono::milliseconds deadline = 15s);
  // Until nothing has been written for quiet. False at the deadline.
  bool WaitStable(std::chrono::milliseconds quiet = 300ms,
                  std::chrono::milliseconds deadline = 15s);

  std::string Row(int row) const;  // the row's text, trailing blanks kept
  std::string Screen() const;      // every row, each ended by "\n"
  ScreenCell Cell(int row, int column) const;
  bool AlternateScreen() const { return AltScreen; }
  bool CursorVisible() const { return CursorShown; }
  // Every byte the program wrote so far.
  const std::string& Output() const { return Written; }
  // The pty's line settings (echo, canonical mode...), as the program left them.
  termios LineSettings() const;

  void Resize(int rows, int columns);
  void Signal(int signal);
  // The exit status (128 + n when killed by signal n), or nothing at the deadline.
  std::optional<int> WaitExit(std::chrono::milliseconds deadline = 15s);
  // As WaitExit, but reads nothing: a terminal that stopped reading stays so.
  std::optional<int> WaitExitUnread(std::chrono::milliseconds deadline = 15s);
  int Pid() const { return Child; }
  // The pty's terminal side, the program's controlling terminal.
  std::filesystem::path TerminalPath() const;

 private:
  struct Terminal;
  std::filesystem::path Drive;
  int Master = -1;
  int Child = -1;
  std::optional<int> Status;
  std::string Written;
  std::string HeldAnswers;
  bool AltScreen = false;
  bool CursorShown = true;
  Terminal* Vt = nullptr;
  std::optional<int> AwaitExit(std::chrono::milliseconds deadline, bool read);
  friend struct TerminalAccess;
};

}  // namespace kx::e2e
