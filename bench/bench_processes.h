#pragma once
// The processes the recorder benchmarks look among: 300 sleeping processes of the user's own.
// Of the 10 watched programs, under names of their own, 5 run on a terminal of their own
// (each the leader of its session, so in its terminal's foreground) and 5 have none.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "recorder/watch_list.h"

namespace kx::bench {

namespace fs = std::filesystem;

constexpr int kProcesses = 300, kPrograms = 10, kOnTerminals = 5;

// 300 sleeping processes: the watched programs under names of their own, the rest as sleep.
class Processes {
 public:
  Processes() {
    fs::create_directories(Bin);
    for (int i = 0; i < kPrograms; ++i) {
      const std::string name = "kxbench" + std::to_string(i);
      fs::copy_file("/bin/sleep", Bin / name, fs::copy_options::overwrite_existing);
      Programs.push_back({"KXBENCH" + std::to_string(i), {name}});
    }
    for (int i = 0; i < kProcesses; ++i) {
      const bool watched = i < kPrograms;
      Start(watched ? (Bin / ("kxbench" + std::to_string(i))).string() : "/bin/sleep",
            watched && i < kOnTerminals);
    }
  }
  ~Processes() {
    for (pid_t pid : Pids) ::kill(pid, SIGKILL);
    for (pid_t pid : Pids) ::waitpid(pid, nullptr, 0);
    for (int fd : Masters) ::close(fd);
    fs::remove_all(Root);
  }

  const fs::path Root =
      fs::temp_directory_path() / ("kronalyx-bench-processes-" + std::to_string(::getpid()));
  const fs::path Bin = Root / "bin";
  std::vector<WatchedProgram> Programs;

 private:
  void Start(const std::string& program, bool onTerminal) {
    int master = -1;
    std::string terminal = "/dev/null";
    if (onTerminal) {
      int slave = -1;
      char name[256] = {};
      ::openpty(&master, &slave, name, nullptr, nullptr);
      ::close(slave);
      terminal = name;
      Masters.push_back(master);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();  // a session of its own, whose first terminal opened is its controlling one
      const int fd = ::open(terminal.c_str(), O_RDWR);
      ::dup2(fd, 0);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(program.c_str(), program.c_str(), "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    Pids.push_back(pid);
  }
  std::vector<pid_t> Pids;
  std::vector<int> Masters;
};

inline Processes& Running() {
  static Processes processes;
  return processes;
}

// Every process /proc shows, the machine's others included: what a look walks through.
inline std::size_t ProcessesInProc() {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator("/proc"))
    count += entry.path().filename().string().find_first_not_of("0123456789") == std::string::npos;
  return count;
}

}  // namespace kx::bench
