#pragma once
// The real program in a terminal emulator other than libvterm: a tmux pane, or GNU screen run
// inside a tmux pane (screen's own hardcopy cuts UTF-8 cells, the pane does not). Each session
// has its own tmux server (its own socket, no configuration file) and its own screen socket
// folder, and kills both at the end. The screen is read with capture-pane, colours included.
//
//   TmuxSession session(Emulator::ScreenInTmux);
//   session.Start();
//   ASSERT_TRUE(session.WaitForText("File:", 21));
//   session.Send("\x1b" "f");
//
// Every wait polls with a generous deadline; none is an assertion of speed.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"

namespace kx::e2e {

enum class Emulator {
  TmuxAsXterm,   // TERM=xterm-256color in the pane, the usual default-terminal setting
  TmuxAsTmux,    // TERM=tmux-256color
  ScreenInTmux,  // GNU screen, TERM=xterm-256color in its window
};

const char* EmulatorName(Emulator emulator);

class TmuxSession {
 public:
  explicit TmuxSession(Emulator emulator);
  ~TmuxSession();  // kills the tmux server (and with it screen and the program)
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts build/kronalyx on an 80 x 25 pane with an empty drive C of its own, in C.UTF-8
  // without NO_COLOR unless environment says otherwise.
  void Start(const Environment& environment = {});
  // Bytes as the terminal would send them.
  void Send(std::string_view bytes);

  bool WaitForText(std::string_view text, int row = 0,
                   std::chrono::milliseconds deadline = std::chrono::seconds(30));
  // Until two captures 500 ms apart agree.
  bool WaitStable(std::chrono::milliseconds deadline = std::chrono::seconds(30));

  // The 80 x 25 cells, row by row, with colours as DOS numbers (as PtySession gives them).
  std::vector<ScreenCell> Cells();
  std::string Screen();

 private:
  std::vector<std::string> Tmux(std::vector<std::string> arguments, bool* ok = nullptr);
  std::string Capture();

  Emulator Kind;
  std::filesystem::path Folder;
  std::filesystem::path Socket;
  bool Started = false;
};

}  // namespace kx::e2e
