// Signals that end the program, as a person sends them from a plain sh (an interactive bash
// would put the tty modes back itself and hide a terminal left raw): the terminal is given
// back first, then the program ends by that very signal; a printer or a terminal that blocks
// does not hold it up, and a print command cut off mid-job is ended before it can print.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "pty_session.h"
#include "support/proc_file.h"
#include "todays_printout.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

// The parent of a process, from /proc; 0 when it is gone.
int ParentOf(int pid) {
  const std::string text = kx::testing::ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  int parent = 0;
  std::sscanf(text.c_str() + close + 2, "%*c %d", &parent);
  return parent;
}

// The group has a process that runs (a zombie waiting for its parent has ended).
bool GroupRuns(int group) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = kx::testing::ReadProcFile(entry.path() / "stat");
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0, processGroup = 0;
    if (std::sscanf(text.c_str() + close + 2, "%c %d %d", &state, &parent, &processGroup) == 3 &&
        processGroup == group && state != 'Z')
      return true;
  }
  return false;
}

// The running program below the shell that the session started.
int ProgramUnder(int shell, std::chrono::milliseconds deadline = 15s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream comm(entry.path() / "comm");
      std::string command;
      std::getline(comm, command);
      if (command != "kronalyx") continue;
      const int pid = std::stoi(name);
      for (int up = ParentOf(pid); up > 1; up = ParentOf(up))
        if (up == shell) return pid;
    }
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

// sh runs the program, then says how it ended and which tty modes it left.
std::string ShellScript(const std::filesystem::path& folder) {
  const std::string path = (folder / "run.sh").string();
  std::ofstream(path)
      << "#!/bin/sh\n"
         "ulimit -c 0\n"
         "trap 'echo' INT\n"  // a handler, not an ignore: the program gets ^C
         "perl -e '$r = system($ARGV[0]); printf \"ended by signal %d, exit %d\\n\","
         " $r & 127, $r >> 8' \"$KRONALYX_UNDER_TEST\"\n"
         "stty -a | tr ' ' '\\n' | grep -x -e '-*icanon' -e '-*echo' | tr '\\n' ' '\n"
         "echo '<- modes'\n"
         "sleep 60\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

void ExpectTerminalGivenBack(const PtySession& session) {
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
  const std::string& out = session.Output();
  EXPECT_GT(out.rfind("\x1b[?1002l"), out.rfind("\x1b[?1002h")) << "mouse reports still on";
  EXPECT_GT(out.rfind("\x1b[?1036r"), out.rfind("\x1b[?1036h")) << "meta sends escape kept";
}

TEST(SignalsE2eTest, EverySignalThatEndsTheProgramGivesTheTerminalBackFirst) {
  struct Case {
    const char* Name;
    int Signal;
  };
  const Case cases[] = {
      {"Ctrl+C", SIGINT},   {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},
      {"SIGQUIT", SIGQUIT}, {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2},
      {"SIGALRM", SIGALRM}, {"SIGSEGV", SIGSEGV}, {"SIGABRT", SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PtySession session;
    const std::string script = ShellScript(session.DriveC());
    session.Start({{"KRONALYX_UNDER_TEST", KRONALYX_BINARY}}, 25, 80, script);
    ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
    ASSERT_TRUE(session.WaitStable());
    const int program = ProgramUnder(session.Pid());
    ASSERT_GT(program, 0);
    if (c.Signal == SIGINT)
      session.Send("\x03");
    else
      ::kill(program, c.Signal);
    ASSERT_TRUE(session.WaitForText("<- modes")) << session.Screen();
    EXPECT_TRUE(
        session.WaitForText("ended by signal " + std::to_string(c.Signal) + ", exit 0", 0, 0ms))
        << session.Screen();
    EXPECT_TRUE(session.WaitForText("icanon echo <- modes", 0, 0ms)) << session.Screen();
    ExpectTerminalGivenBack(session);
  }
}

// The signals a process's ignored set holds, from /proc (bit n - 1 for signal n).
unsigned long long IgnoredSignals(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigIgn:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  return 0;
}

// Started under nohup, or as a background job of a shell without job control, the program
// keeps ignoring what its parent ignored: neither kill nor Ctrl+C ends it, nor does Ctrl+Z
// stop it; F10 still does.
TEST(SignalsE2eTest, SignalsIgnoredAtTheStartStayIgnored) {
  PtySession session;
  session.Start({}, 25, 80, "/usr/bin/perl",
                {"-e", "$SIG{$_} = 'IGNORE' for qw(INT HUP QUIT TSTP); exec @ARGV or exit 127",
                 KRONALYX_BINARY});
  ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  const unsigned long long ignored = IgnoredSignals(session.Pid());
  for (int signal : {SIGINT, SIGHUP, SIGQUIT, SIGTSTP})
    EXPECT_TRUE(ignored & (1ull << (signal - 1))) << "signal " << signal << " no longer ignored";
  EXPECT_FALSE(ignored & (1ull << (SIGTERM - 1))) << "only what was ignored is";
  session.Signal(SIGINT);
  session.Signal(SIGHUP);
  session.Send("\x03\x1a");
  session.Send("\x1b[99;5u");  // Ctrl+C as the kitty protocol reports it
  ASSERT_TRUE(session.WaitStable());
  EXPECT_FALSE(session.WaitExit(0ms)) << "an ignored signal ended the program";
  EXPECT_TRUE(session.AlternateScreen()) << "the program left its screen";
  session.Send(kF10);
  EXPECT_EQ(session.WaitExit(), 0) << session.Screen();
}

TEST(SignalsE2eTest, CtrlCEndsTheProgramWhileAPrinterWriteBlocks) {
  PtySession session;
  AddTodaysUses(session, "EDITOR.KXD", 400);  // more report than the printer's pipe holds
  const std::string fifo = (session.DriveC() / "printer.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // and never reads
  ASSERT_GE(reader, 0);
  const int pipeSize = ::fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(pipeSize, 0);
  session.Start({{"KRONALYX_LPT1", fifo}});
  ASSERT_TRUE(session.WaitForText("File:EDITOR.KXD", 21)) << session.Screen();
  session.Send(kF9);
  ASSERT_TRUE(session.WaitForText("Make sure that the printer is ready.", 11)) << session.Screen();
  session.Send(kEnter);
  // Full: no further report line fits.
  const int full = pipeSize - 128;
  int held = 0;
  for (auto end = std::chrono::steady_clock::now() + 15s;
       held < full && std::chrono::steady_clock::now() < end; session.Pump(20))
    ::ioctl(reader, FIONREAD, &held);
  ASSERT_GE(held, full) << "the printer never filled up";

  session.Send("\x03");
  // Far less than the printer's not-ready time of 30 s.
  EXPECT_EQ(session.WaitExit(10s), 128 + SIGINT) << session.Screen();
  ExpectTerminalGivenBack(session);
  ::close(reader);
}

TEST(SignalsE2eTest, EverySignalThatEndsTheProgramEndsItWhileTheTerminalTakesNoOutput) {
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT and SIGSEGV would dump one
  // SIGSEGV as a crash would be: the restore is made in the handler.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal));
    PtySession session;
    session.Start();
    ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
    ASSERT_TRUE(session.WaitStable());
    // From here on nothing reads the terminal (a frozen window, a stalled ssh): every resize
    // redraws the whole screen until the pty holds no more.
    const int side = ::open(session.TerminalPath().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(side, 0);
    const auto full = [side] {
      pollfd room{side, POLLOUT, 0};
      return ::poll(&room, 1, 0) == 0;
    };
    int columns = 80;
    for (auto end = std::chrono::steady_clock::now() + 15s;
         !full() && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(10ms))
      session.Resize(25, columns = columns == 80 ? 81 : 80);
    ASSERT_TRUE(full()) << "the terminal never filled up";
    session.Resize(25, columns == 80 ? 81 : 80);  // a frame that cannot go out
    std::this_thread::sleep_for(100ms);

    if (signal == SIGINT)
      session.Send("\x03");  // the line discipline makes it a signal, read or not
    else
      session.Signal(signal);
    // Once: a second signal must not be needed.
    EXPECT_EQ(session.WaitExitUnread(5s), 128 + signal);
    const termios modes = session.LineSettings();
    EXPECT_TRUE((modes.c_lflag & ICANON) && (modes.c_lflag & ECHO)) << "the tty left raw";
    // The few bytes that give the screen back still found room behind the cut-off frame.
    ASSERT_TRUE(session.WaitStable());
    ExpectTerminalGivenBack(session);
    ::close(side);
  }
}

TEST(SignalsE2eTest, EndingDuringAPrintoutEndsTheCommandBeforeItGetsTheEndOfItsInput) {
  struct Case {
    const char* Name;
    int Signal;
    const char* Keys;          // what the terminal sends, or nothing: the signal comes from kill
    const char* Spooler = "";  // what the command does first
  };
  const Case cases[] = {
      {"Ctrl+C", SIGINT, "\x03"},
      {"Ctrl+C with the kitty protocol", SIGINT, "\x1b[99;5u"},  // a key, not a signal
      {"SIGTERM", SIGTERM, nullptr},
      {"SIGHUP", SIGHUP, nullptr},
      {"SIGTERM to a spooler that ignores it", SIGTERM, nullptr, "trap '' TERM; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PtySession session;
    AddTodaysUses(session, "EDITOR.KXD", 2000);  // more report than a pipe holds
    const std::filesystem::path group = session.DriveC() / "group";
    const std::filesystem::path go = session.DriveC() / "go";
    const std::filesystem::path spooled = session.DriveC() / "spooled";
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    // A spooler that takes no input until told, then takes the job as far as its input goes.
    session.Start({{"KRONALYX_LPT1", "|" + std::string(c.Spooler) + "echo $$ > '" + group.string() +
                                         "'; read x < '" + go.string() + "'; exec cat > '" +
                                         spooled.string() + "'"}});
    ASSERT_TRUE(session.WaitForText("File:EDITOR.KXD", 21)) << session.Screen();
    session.Send(kF9);
    ASSERT_TRUE(session.WaitForText("Make sure that the printer is ready.", 11))
        << session.Screen();
    session.Send(kEnter);
    int command = 0;
    for (auto end = std::chrono::steady_clock::now() + 15s;
         command == 0 && std::chrono::steady_clock::now() < end; session.Pump(20))
      std::ifstream(group) >> command;
    ASSERT_GT(command, 0) << "the command never started";
    // Until its pipe is full.
    const std::string input = "/proc/" + std::to_string(command) + "/fd/0";
    const int pipe = ::open(input.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipe, 0);
    const int pipeSize = ::fcntl(pipe, F_GETPIPE_SZ);
    int held = 0;
    for (auto end = std::chrono::steady_clock::now() + 15s;
         held < pipeSize - 256 && std::chrono::steady_clock::now() < end; session.Pump(20))
      ::ioctl(pipe, FIONREAD, &held);
    ::close(pipe);
    ASSERT_GE(held, pipeSize - 256) << "the printer never filled up";

    if (c.Keys)
      session.Send(c.Keys);
    else
      session.Signal(c.Signal);
    EXPECT_EQ(session.WaitExit(5s), 128 + c.Signal) << session.Screen();
    // Ended before the program was: nothing is left to take a partial job as a whole one.
    EXPECT_FALSE(GroupRuns(command)) << "the command outlived the program";
    const int release = ::open(go.c_str(), O_WRONLY | O_NONBLOCK);
    if (release >= 0) {
      [[maybe_unused]] const ssize_t n = ::write(release, "\n", 1);
      ::close(release);
      for (auto end = std::chrono::steady_clock::now() + 5s;
           GroupRuns(command) && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(std::filesystem::exists(spooled)) << "a part of the printout was spooled";
    ExpectTerminalGivenBack(session);
  }
}

}  // namespace
}  // namespace kx::e2e
