// Bytes the terminal renderer writes for the changes a person sees most (the first frame, a
// box opening and closing, one cell, a walk along the pull-downs, the calendar opening), with
// REP (a terminal that proved it at start-up) and without it, each beside what ncurses writes
// for the same change: "ncurses" on xterm-256color, whose entry promises REP, erasing (ECH)
// and erasing in the current colours (bce), and "ncurses_no_rep" on screen-256color, which
// promises none of them (GNU screen, like a terminal that has not proved REP); and how fast
// the renderer and the input decoder run.
//
//   build/bench/terminal_output_bench --benchmark_filter=Bytes --benchmark_format=json
#include <benchmark/benchmark.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/session.h"
#include "platform/cp437.h"
#include "platform/scripted/scripted_machine.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/screen_renderer.h"
#include "shell/startup.h"
#include "toolkit/general.h"

namespace {

using kx::platform::ScreenMemory;

// Screens as the program draws them on the scripted machine: the main screen, a 40 x 4 box
// over it, one changed cell, each pull-down in turn from Alt+F along the bar to Help and back
// to the main screen, and the calendar of F2.
struct Screens {
  ScreenMemory Main, Box, OneCell, Calendar;
  std::vector<ScreenMemory> PullDowns;
};

const Screens& TestScreens() {
  static const Screens screens = [] {
    using kx::platform::ScriptedMachine;
    const auto drive = std::filesystem::temp_directory_path() / "kronalyx-bench-drive";
    std::filesystem::create_directories(drive);
    ScriptedMachine machine(drive);
    kx::dialogs::Session session(machine);
    Screens s;
    s.PullDowns.reserve(5);  // kept by reference until the script runs
    const auto keep = [&machine](ScreenMemory& into) {
      machine.Then([&machine, &into] { into = machine.Screen; });
    };
    const auto key = [&machine](int scan) {
      machine.Key(std::string{'\0', static_cast<char>(scan)});
    };
    keep(s.Main);
    machine.AltDown();
    key(33);  // Alt+F
    machine.AltDown();
    machine.AltUp();
    for (int title = 0; title < 4; ++title) {
      keep(s.PullDowns.emplace_back());
      if (title < 3) key(77);  // Right
    }
    machine.Key("\x1b");
    keep(s.PullDowns.emplace_back());
    key(60);  // F2
    try {
      kx::StartUp(session);
    } catch (const kx::platform::ScriptExhausted&) {
    }
    s.Calendar = machine.FinalScreen;
    machine.Screen = s.Main;
    kx::DrawFrame(session, 10, 20, 13, 59, 15, 1, "", true);
    s.Box = machine.Screen;
    s.OneCell = s.Main;
    s.OneCell.At(21, 40).Char = 'X';
    return s;
  }();
  return screens;
}

kx::platform::RendererOptions XtermOptions(bool repeat = true) {
  return {kx::platform::ColorMode::Ansi16, repeat, 80};
}

// Ours: bytes of the frames that turn screen `from` into each of `to` in turn (nullptr: the
// first of them is a first frame).
std::size_t OurBytes(const ScreenMemory* from, const std::vector<ScreenMemory>& to, bool repeat) {
  std::size_t bytes = 0;
  kx::platform::ScreenRenderer renderer(XtermOptions(repeat),
                                        [&](std::string_view out) { bytes += out.size(); });
  if (from) renderer.Render(*from);
  bytes = 0;
  for (const ScreenMemory& screen : to) renderer.Render(screen);
  return bytes;
}

// ncurses on the same terminal type, writing into memory.
class Curses {
 public:
  explicit Curses(const char* term) {
    setlocale(LC_ALL, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    Out = std::tmpfile();  // ncurses writes to the descriptor, so a real file
    In = std::fopen("/dev/null", "r");
    Screen = newterm(term, Out, In);
    start_color();
    // Pair attribute + 1 for every attribute: pair 0 is the terminal's default colours.
    for (int attr = 0; attr < 256; ++attr)
      init_pair(static_cast<short>(attr + 1), static_cast<short>(Ansi(attr & 15)),
                static_cast<short>(Ansi(attr >> 4)));
    std::fflush(Out);
  }
  ~Curses() {
    endwin();
    delscreen(Screen);
    std::fclose(Out);
    std::fclose(In);
  }
  long Length() {
    std::fflush(Out);
    return lseek(fileno(Out), 0, SEEK_END);
  }
  std::size_t Draw(const ScreenMemory& screen) {
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) Put(screen, row, column);
    const long before = Length();
    refresh();
    return static_cast<std::size_t>(Length() - before);
  }

 private:
  static int Ansi(int dos) {
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[dos & 7] + (dos & 8);
  }
  void Put(const ScreenMemory& screen, int row, int column) {
    const auto& cell = screen.At(row, column);
    wchar_t glyph[2] = {static_cast<wchar_t>(kx::kCp437ToUnicode[cell.Char]), 0};
    const int pair = cell.Attr + 1;
    cchar_t c;
    setcchar(&c, glyph, cell.Blink ? A_BLINK : A_NORMAL, 0, nullptr);
    c.ext_color = pair;
    mvadd_wch(row - 1, column - 1, &c);
  }
  FILE* Out = nullptr;
  FILE* In = nullptr;
  SCREEN* Screen = nullptr;
};

enum class Change { FirstFrame, BoxOpens, BoxCloses, OneCell, PullDowns, CalendarOpens };

// The screen before the change (none: a first frame) and the screens after it, in turn.
std::pair<const ScreenMemory*, std::vector<ScreenMemory>> Frames(Change change) {
  const Screens& s = TestScreens();
  switch (change) {
    case Change::FirstFrame:
      return {nullptr, {s.Main}};
    case Change::BoxOpens:
      return {&s.Main, {s.Box}};
    case Change::BoxCloses:
      return {&s.Box, {s.Main}};
    case Change::OneCell:
      return {&s.Main, {s.OneCell}};
    case Change::PullDowns:
      return {&s.Main, s.PullDowns};
    case Change::CalendarOpens:
      return {&s.Main, {s.Calendar}};
  }
  return {};
}

std::size_t CursesBytes(const char* term, const ScreenMemory* from,
                        const std::vector<ScreenMemory>& to) {
  Curses curses(term);
  if (from) curses.Draw(*from);
  std::size_t bytes = 0;
  for (const ScreenMemory& screen : to) bytes += curses.Draw(screen);
  return bytes;
}

void BytesWritten(benchmark::State& state, Change change) {
  const auto [from, to] = Frames(change);
  std::size_t withRep = 0, withoutRep = 0, theirs = 0, theirsPlain = 0;
  for (auto _ : state) {
    withRep = OurBytes(from, to, true);
    withoutRep = OurBytes(from, to, false);
    theirs = CursesBytes("xterm-256color", from, to);
    theirsPlain = CursesBytes("screen-256color", from, to);
  }
  state.counters["rep"] = static_cast<double>(withRep);
  state.counters["no_rep"] = static_cast<double>(withoutRep);
  state.counters["ncurses"] = static_cast<double>(theirs);
  state.counters["ncurses_no_rep"] = static_cast<double>(theirsPlain);
}
BENCHMARK_CAPTURE(BytesWritten, first_frame, Change::FirstFrame)->Iterations(1);
BENCHMARK_CAPTURE(BytesWritten, box_40x4_opens, Change::BoxOpens)->Iterations(1);
BENCHMARK_CAPTURE(BytesWritten, box_40x4_closes, Change::BoxCloses)->Iterations(1);
BENCHMARK_CAPTURE(BytesWritten, one_cell, Change::OneCell)->Iterations(1);
BENCHMARK_CAPTURE(BytesWritten, pull_downs_file_to_help_and_back, Change::PullDowns)->Iterations(1);
BENCHMARK_CAPTURE(BytesWritten, calendar_opens, Change::CalendarOpens)->Iterations(1);

void RenderOneCellChange(benchmark::State& state) {
  const Screens& s = TestScreens();
  std::size_t bytes = 0;
  kx::platform::ScreenRenderer renderer(XtermOptions(),
                                        [&bytes](std::string_view out) { bytes += out.size(); });
  bool flip = false;
  for (auto _ : state) {
    renderer.Render((flip = !flip) ? s.OneCell : s.Main);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(RenderOneCellChange);

void RenderUnchanged(benchmark::State& state) {
  const Screens& s = TestScreens();
  kx::platform::ScreenRenderer renderer(XtermOptions(), [](std::string_view) {});
  renderer.Render(s.Main);
  for (auto _ : state) benchmark::DoNotOptimize(renderer.Render(s.Main));
}
BENCHMARK(RenderUnchanged);

void DecoderThroughput(benchmark::State& state) {
  std::string input;
  while (input.size() < 64 * 1024)
    input += "hello\x1b[A\x1b[1;5D\x1bOP\x1b[21~\x1b[<0;10;5M\x1b[<0;10;5m\x1b[102;3u\xC3\xA9";
  for (auto _ : state) {
    kx::platform::InputDecoder decoder;
    for (char c : input) decoder.Add(static_cast<std::uint8_t>(c));
    benchmark::DoNotOptimize(decoder.Events.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(DecoderThroughput);

}  // namespace

BENCHMARK_MAIN();
