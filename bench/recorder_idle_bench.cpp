// What the idle rule costs the watch: one look (clocks, /proc, the uses) with and without
// --idle-after, among 300 processes of the user's own. Of the 10 watched programs, 5 run on a
// terminal of their own (their activity is that terminal's access time) and 5 have none (they
// ask the session's sources, logind then X, which answer what they can on this machine).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "recorder/activity/session_sources.h"
#include "recorder/activity/user_activity.h"
#include "recorder/clock_watch.h"
#include "recorder/process_watch.h"
#include "recorder/watcher.h"

namespace {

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
      fs::temp_directory_path() / ("kronalyx-idle-bench-" + std::to_string(::getpid()));
  const fs::path Bin = Root / "bin";
  std::vector<kx::WatchedProgram> Programs;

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

Processes& Running() {
  static Processes processes;
  return processes;
}

// Every process /proc shows, the machine's others included: what a look walks through.
std::size_t ProcessesInProc() {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator("/proc"))
    count += entry.path().filename().string().find_first_not_of("0123456789") == std::string::npos;
  return count;
}

void BM_WatchLookPlain(benchmark::State& state) {
  Processes& p = Running();
  kx::Watcher watcher(p.Root, p.Programs, [](const std::string&) {});
  kx::SystemClock clock;
  kx::ClockWatch clocks;
  for (auto _ : state) watcher.Look(clocks.Step(clock.Read()), kx::RunningProgramNames(), {});
  state.counters["processes"] = static_cast<double>(ProcessesInProc());
  state.counters["in_use"] = static_cast<double>(watcher.InUse().size());
}
BENCHMARK(BM_WatchLookPlain)->Unit(benchmark::kMicrosecond);

void BM_WatchLookIdleRule(benchmark::State& state) {
  Processes& p = Running();
  kx::Watcher watcher(
      p.Root, p.Programs, [](const std::string&) {}, 60);
  kx::UserActivity activity(kx::SessionActivitySources(), [](const std::string&) {});
  const std::set<std::string> commands = kx::CommandsOf(p.Programs);
  kx::SystemClock clock;
  kx::ClockWatch clocks;
  std::size_t terminals = 0;
  for (auto _ : state) {
    const kx::ClockStep step = clocks.Step(clock.Read());
    const kx::ProcessLook look = kx::LookAtProcesses(commands);
    activity.NewLook();
    terminals = 0;
    watcher.Look(step, look.Names, [&](const kx::WatchedProgram& program) {
      const std::vector<kx::Terminal> ttys = look.TerminalsOf(program.Commands);
      terminals += ttys.size();
      return activity.Of(program.DosName, ttys, step.Now);
    });
  }
  state.counters["processes"] = static_cast<double>(ProcessesInProc());
  state.counters["in_use"] = static_cast<double>(watcher.InUse().size());
  state.counters["on_terminals"] = static_cast<double>(terminals);
}
BENCHMARK(BM_WatchLookIdleRule)->Unit(benchmark::kMicrosecond);

// The idle check alone, the part a look adds: each running program's activity, from its
// terminals or the session's sources.
void BM_IdleCheckOnly(benchmark::State& state) {
  Processes& p = Running();
  kx::UserActivity activity(kx::SessionActivitySources(), [](const std::string&) {});
  const kx::ProcessLook look = kx::LookAtProcesses(kx::CommandsOf(p.Programs));
  const std::time_t now = std::time(nullptr);
  for (auto _ : state) {
    activity.NewLook();
    for (const auto& program : p.Programs)
      benchmark::DoNotOptimize(
          activity.Of(program.DosName, look.TerminalsOf(program.Commands), now));
  }
}
BENCHMARK(BM_IdleCheckOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
