#pragma once
// The real program in a real X terminal emulator with its default settings, on an X server
// of its own (Xvfb, on the first free display), driven by synthetic key presses.
//
//   XTerminal terminal;                                  // Xvfb and a temporary folder
//   terminal.Start({"xterm", "-geometry", "80x24"});     // the command before -e/-x and run.sh
//   terminal.Keys("F10");                                // xdotool key names
//   EXPECT_EQ(terminal.WaitForFile("status"), "0\n");
//
// The terminal runs sh, which notes the tty's size, runs the program (or the command given
// in place of it), notes how it ended and the size again, then reads two raw bytes into
// "after" and sleeps. Every process started here is in a session of its own and is killed
// as a group at the end. Every wait polls with a generous deadline; none is a timing check.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kx::e2e {

std::string ReadWholeFile(const std::filesystem::path& path);

class XTerminal {
 public:
  XTerminal();   // the X server and the folder (with an empty drive C)
  ~XTerminal();  // kills the terminal's process group and the server, removes the folder
  XTerminal(const XTerminal&) = delete;
  XTerminal& operator=(const XTerminal&) = delete;

  bool DisplayUp() const { return !Display.empty(); }
  const std::filesystem::path& Folder() const { return Here; }
  // The window title the terminal is given, to find its window by.
  const std::string& Title() const { return Name; }

  // Starts terminal (its argv up to the option that takes the command: "-e" for xterm, "-x"
  // for xfce4-terminal, given last) running the script, whose program line runs inner (the
  // program itself by default) with KRONALYX_DRIVE_C and the settings given ("NAME=value").
  // Returns once the program sleeps in its poll for input and the window has the focus;
  // false if either never happens.
  bool Start(const std::vector<std::string>& terminal, const std::string& inner = "",
             const std::vector<std::string>& environment = {});
  // Kills the terminal and what runs in it; the files are cleared for the next Start.
  void Stop();

  // xdotool key with these key names, one after another with delayMs between them.
  bool Keys(const std::string& names, int delayMs = 100);
  // The text of a file the script writes ("status", "size-before", "size-after", "after"),
  // whole (up to its line end), or nothing at the deadline.
  std::optional<std::string> WaitForFile(const char* name);
  // The size of the program's terminal as stty gives it ("25 80"), while the program runs.
  std::string ProgramTerminalSize() const;
  // The size of the terminal the script runs on, now.
  std::string ScriptTerminalSize() const;
  int ProgramPid() const { return Program; }

 private:
  std::string Display;
  pid_t Server = -1;
  pid_t Terminal = -1;
  int Program = 0;
  std::filesystem::path Here;
  std::string Name;
};

}  // namespace kx::e2e
