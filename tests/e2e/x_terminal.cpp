/*
 * Shows the program in a real terminal emulator on a virtual X server of its own. The constructor
 * starts the server and learns its display number; Start then launches the terminal on a generated
 * shell script that runs the program and leaves its results as files in Here. Keys are typed
 * through xdotool once Start has seen the program at rest, and WaitForFile picks up what the
 * script wrote. Stop ends the terminal's process group and removes those files, so the same object
 * can be started again.
 */
#include "x_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/proc_file.h"

namespace kx::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The condition is tested before the clock, so one that already holds returns without sleeping and
// even a zero deadline tests it once.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds deadline = 30s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// In a session of its own, so that all it starts can be killed together.
pid_t Spawn(const std::vector<std::string>& arguments, int keepFd = -1) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The three standard streams are replaced so that the started program neither reads the test's
    // input nor mixes into its output.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // The descriptor must arrive as number 3, the one named to Xvfb after -displayfd.
    if (keepFd >= 0) ::dup2(keepFd, 3);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

void StopGroup(pid_t leader) {
  // A failed fork leaves -1, whose negation would address process 1, and 0 would address the
  // caller's own group.
  if (leader <= 0) return;
  ::kill(-leader, SIGTERM);
  int status = 0;
  // waitpid both tests for the end and reaps the leader. A leader still alive after 5 s is killed,
  // and the blocking wait then collects it.
  if (!WaitUntil([&] { return ::waitpid(leader, &status, WNOHANG) == leader; }, 5s)) {
    ::kill(-leader, SIGKILL);
    ::waitpid(leader, &status, 0);
  }
  ::kill(-leader, SIGKILL);  // whatever of the group outlived its leader
}

// Gives rows and columns as stty prints them, such as "25 80\n", or an empty string when the
// terminal can no longer be opened.
std::string SizeOf(const fs::path& tty) {
  const std::string command = "stty -F " + tty.string() + " size 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

}  // namespace

std::string ReadWholeFile(const fs::path& path) { return kx::testing::ReadProcFile(path); }

XTerminal::XTerminal() {
  // The process id and the object's address keep the folders, and so the window titles, of
  // simultaneous sessions apart.
  Here = fs::temp_directory_path() / ("kronalyx-x-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  fs::create_directories(Here / "drive");
  fs::create_directories(Here / "home");
  Name = "kronalyx-e2e-" + Here.filename().string();
  int ends[2];
  if (::pipe(ends) != 0) return;
  Server = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                 ends[1]);
  ::close(ends[1]);
  // Xvfb writes its number and a newline when it is ready, so this read also waits for the start.
  // Should the server die, end of file stops the loop, because the parent's write end is already
  // closed, and Display is not set. The answer "99\n" becomes ":99".
  std::string number;
  char c;
  while (::read(ends[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(ends[0]);
  if (!number.empty()) Display = ":" + number;
}

XTerminal::~XTerminal() {
  // The terminal stops before the display it draws on, and the folder goes last since both the
  // script and the terminal write into it.
  Stop();
  StopGroup(Server);
  std::error_code ignored;
  fs::remove_all(Here, ignored);
}

bool XTerminal::Start(const std::vector<std::string>& terminal, const std::string& inner,
                      const std::vector<std::string>& environment) {
  // Also clears the files of an earlier run, so WaitForFile cannot return an old status.
  Stop();
  const fs::path script = Here / "run.sh";
  const std::string f = Here.string();
  std::string settings = "KRONALYX_DRIVE_C=" + f + "/drive";
  for (const std::string& setting : environment) settings += " " + setting;
  // The shell stays on the terminal after the program ends, so its recorded process id still leads
  // to the terminal then. Raw mode lets dd take the next two bytes without waiting for Enter, and
  // they are stored in hexadecimal. The final sleep keeps the window open while the test looks at
  // the size.
  std::ofstream(script) << "#!/bin/sh\n"
                        << "echo $$ > " << f << "/shell.pid\n"
                        << "stty size > " << f << "/size-before\n"
                        << settings << " " << (inner.empty() ? KRONALYX_BINARY : inner) << "\n"
                        << "echo $? > " << f << "/status\n"
                        << "stty size > " << f << "/size-after\n"
                        << "stty raw -echo\n"
                        << "dd bs=1 count=2 2>/dev/null | od -An -tx1 > " << f << "/after\n"
                        << "sleep 60\n";
  fs::permissions(script, fs::perms::owner_all);
  // A home of its own: the terminal's settings are its defaults and nothing of the user's
  // changes; no accessibility bus to outlive the test.
  std::vector<std::string> command = {"env",
                                      "DISPLAY=" + Display,
                                      "HOME=" + f + "/home",
                                      "XDG_CONFIG_HOME=" + f + "/home/.config",
                                      "XDG_CACHE_HOME=" + f + "/home/.cache",
                                      "XDG_DATA_HOME=" + f + "/home/.local/share",
                                      "NO_AT_BRIDGE=1",
                                      "LANG=C.UTF-8",
                                      "LC_ALL=C.UTF-8"};
  // The script's path is appended last, so the terminal's arguments must end with its option for
  // running a command.
  command.insert(command.end(), terminal.begin(), terminal.end());
  command.push_back(script.string());
  Terminal = Spawn(command);
  // Ready for keys once the program sleeps in its poll for input. Below tmux or screen it is
  // no descendant of the terminal: it is known by its drive C.
  const std::string mark = "KRONALYX_DRIVE_C=" + f + "/drive";
  // Program is cleared on each pass, so a process that has vanished since the last scan is not
  // kept.
  const bool resting = WaitUntil([&] {
    Program = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (ReadWholeFile(entry.path() / "comm") != "kronalyx\n") continue;
      const std::string environ = ReadWholeFile(entry.path() / "environ");
      // Entries in environ end with a null byte; including it stops a longer path that begins with
      // the same folder from matching.
      if (environ.find(mark + '\0') == std::string::npos) continue;
      Program = std::atoi(pid.c_str());
    }
    return Program > 0 &&
           ReadWholeFile("/proc/" + std::to_string(Program) + "/wchan").find("poll") !=
               std::string::npos;
  });
  if (!resting) return false;
  // With --sync the search waits for a window of that name, so the terminal has to be started with
  // this title. Without the focus the typed keys would not reach it.
  const std::string focus = "DISPLAY=" + Display + " xdotool search --sync --name " + Name +
                            " windowfocus --sync >/dev/null 2>&1";
  return std::system(focus.c_str()) == 0;
}

void XTerminal::Stop() {
  StopGroup(Terminal);
  Terminal = -1;
  Program = 0;
  // Removing a file that was not written is no error, so Stop can run before the first Start and
  // twice in a row.
  for (const char* name :
       {"shell.pid", "status", "after", "size-before", "size-after", "inner-status"})
    fs::remove(Here / name);
}

// The shell splits the names, so "Escape f x" is three key presses with delayMs between them.
bool XTerminal::Keys(const std::string& names, int delayMs) {
  const std::string command =
      "DISPLAY=" + Display + " xdotool key --delay " + std::to_string(delayMs) + " " + names;
  return std::system(command.c_str()) == 0;
}

// The shell creates a redirected file empty before the command writes, so existence alone proves
// nothing. After the first bytes it allows 2 s for the closing newline, then returns the content
// even without one; nullopt means that nothing came within 30 s.
std::optional<std::string> XTerminal::WaitForFile(const char* name) {
  const fs::path path = Here / name;
  if (!WaitUntil([&] { return !ReadWholeFile(path).empty(); })) return std::nullopt;
  WaitUntil([&] { return ReadWholeFile(path).back() == '\n'; }, 2s);
  return ReadWholeFile(path);
}

// Looks through the program's standard input, so it gives a size while the program runs and an
// empty string before it was found.
std::string XTerminal::ProgramTerminalSize() const {
  return Program > 0 ? SizeOf("/proc/" + std::to_string(Program) + "/fd/0") : "";
}

std::string XTerminal::ScriptTerminalSize() const {
  const std::string shell = ReadWholeFile(Here / "shell.pid");
  return shell.empty() ? "" : SizeOf("/proc/" + std::to_string(std::atoi(shell.c_str())) + "/fd/0");
}

}  // namespace kx::e2e
