// What the idle rule costs the watch: one look (clocks, /proc, the uses) with and without
// --idle-after, among 300 processes of the user's own. Of the 10 watched programs, 5 run on a
// terminal of their own (their activity is that terminal's access time) and 5 have none (they
// ask the session's sources, logind then X, which answer what they can on this machine).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_processes.h"
#include "recorder/activity/session_sources.h"
#include "recorder/activity/user_activity.h"
#include "recorder/clock_watch.h"
#include "recorder/process_watch.h"
#include "recorder/watcher.h"

namespace {

using kx::bench::Processes;
using kx::bench::ProcessesInProc;
using kx::bench::Running;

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
