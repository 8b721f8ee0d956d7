// What the focus rule costs the watch, among 300 processes of the user's own: one whole look
// with --focus, and the in-front check alone (each running program's terminal foreground, and
// the focused window once a look). The window is read from an X server of the benchmark's own
// with openbox, where both can be started; else from whatever DISPLAY names.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "bench_processes.h"
#include "recorder/activity/program_focus.h"
#include "recorder/activity/x_window_focus.h"
#include "recorder/clock_watch.h"
#include "recorder/process_watch.h"
#include "recorder/watcher.h"
#include "unit/virtual_display.h"

namespace {

using kx::bench::Processes;
using kx::bench::ProcessesInProc;
using kx::bench::Running;

// Xvfb and openbox for as long as the benchmark runs; DISPLAY names them.
class WindowManagedDisplay {
 public:
  WindowManagedDisplay() {
    if (Server.Name().empty()) return;
    Manager = ::fork();
    if (Manager == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::setenv("DISPLAY", Server.Name().c_str(), 1);
      ::setenv("HOME", Running().Root.c_str(), 1);  // nothing of the user's read or written
      ::setenv("XDG_CONFIG_HOME", (Running().Root / "config").c_str(), 1);
      ::setenv("XDG_CACHE_HOME", (Running().Root / "cache").c_str(), 1);
      ::execlp("openbox", "openbox", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setenv("DISPLAY", Server.Name().c_str(), 1);
    kx::XWindowFocus x;
    for (int i = 0; i < 200 && !x.FocusedProcess(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Ready = x.FocusedProcess().has_value();
  }
  ~WindowManagedDisplay() {
    if (Manager > 0) {
      ::kill(Manager, SIGTERM);
      ::waitpid(Manager, nullptr, 0);
    }
  }
  bool Ready = false;

 private:
  kx::testing::VirtualDisplay Server;
  pid_t Manager = -1;
};

WindowManagedDisplay& Display() {
  static WindowManagedDisplay display;
  return display;
}

void BM_WatchLookFocusRule(benchmark::State& state) {
  Processes& p = Running();
  const bool windows = Display().Ready;
  kx::Watcher watcher(p.Root, p.Programs, [](const std::string&) {});
  kx::ProgramFocus focus(std::make_unique<kx::XWindowFocus>(), [](const std::string&) {});
  const std::set<std::string> commands = kx::CommandsOf(p.Programs);
  kx::SystemClock clock;
  kx::ClockWatch clocks;
  std::size_t inFront = 0;
  for (auto _ : state) {
    const kx::ClockStep step = clocks.Step(clock.Read());
    const kx::ProcessLook look = kx::LookAtProcesses(commands);
    focus.NewLook();
    inFront = 0;
    watcher.Look(step, look.Names, {}, [&](const kx::WatchedProgram& program) {
      const bool front = focus.InFront(program.DosName, look.ProcessesOf(program.Commands));
      inFront += front;
      return front;
    });
  }
  state.counters["processes"] = static_cast<double>(ProcessesInProc());
  state.counters["in_front"] = static_cast<double>(inFront);
  state.counters["window_manager"] = windows;
}
BENCHMARK(BM_WatchLookFocusRule)->Unit(benchmark::kMicrosecond);

// The check alone, the part a look adds: the focused window, and each running program's
// terminals.
void BM_FocusCheckOnly(benchmark::State& state) {
  Processes& p = Running();
  const bool windows = Display().Ready;
  kx::ProgramFocus focus(std::make_unique<kx::XWindowFocus>(), [](const std::string&) {});
  const kx::ProcessLook look = kx::LookAtProcesses(kx::CommandsOf(p.Programs));
  for (auto _ : state) {
    focus.NewLook();
    for (const auto& program : p.Programs)
      benchmark::DoNotOptimize(focus.InFront(program.DosName, look.ProcessesOf(program.Commands)));
  }
  state.counters["window_manager"] = windows;
}
BENCHMARK(BM_FocusCheckOnly)->Unit(benchmark::kMicrosecond);

// The terminal rule alone, without X: the foreground group of each watched process.
void BM_TerminalForegroundOnly(benchmark::State& state) {
  Processes& p = Running();
  kx::ProgramFocus focus(nullptr, [](const std::string&) {});
  const kx::ProcessLook look = kx::LookAtProcesses(kx::CommandsOf(p.Programs));
  for (auto _ : state) {
    focus.NewLook();
    for (const auto& program : p.Programs)
      benchmark::DoNotOptimize(focus.InFront(program.DosName, look.ProcessesOf(program.Commands)));
  }
}
BENCHMARK(BM_TerminalForegroundOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
