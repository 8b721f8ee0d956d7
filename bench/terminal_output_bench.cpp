// Bytes the terminal renderer writes for the main screen, a 40 x 4 box opened over it and a
// one-cell change, each beside what ncurses writes for the same change on the same terminal
// type (xterm-256color); and how fast the renderer and the input decoder run.
#include <benchmark/benchmark.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "platform/pc.h"
#include "platform/scripted/scripted_machine.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/screen_renderer.h"
#include "shell/startup.h"
#include "toolkit/general.h"

namespace {

using kx::platform::ScreenMemory;

// The main screen as start-up draws it, and the same with a 40 x 4 box over it.
struct Screens {
  ScreenMemory Main, Box, OneCell;
};

const Screens& TestScreens() {
  static const Screens screens = [] {
    const auto drive = std::filesystem::temp_directory_path() / "kronalyx-bench-drive";
    std::filesystem::create_directories(drive);
    kx::platform::ScriptedMachine machine(drive);
    kx::UsePc(machine);
    try {
      kx::StartUp();
    } catch (const kx::platform::ScriptExhausted&) {
    }
    Screens s;
    s.Main = machine.FinalScreen;
    machine.Screen = s.Main;
    kx::DrawFrame(10, 20, 13, 59, 15, 1, "", true);
    s.Box = machine.Screen;
    s.OneCell = s.Main;
    s.OneCell.At(21, 40).Char = 'X';
    return s;
  }();
  return screens;
}

kx::platform::RendererOptions XtermOptions() {
  return {kx::platform::ColorMode::Ansi16, true, 80};
}

// Ours: bytes of the frame that turns screen `from` into screen `to` (nullptr: first frame).
std::size_t OurBytes(const ScreenMemory* from, const ScreenMemory& to) {
  std::size_t bytes = 0;
  kx::platform::ScreenRenderer renderer(XtermOptions(),
                                        [&bytes](std::string_view out) { bytes += out.size(); });
  if (from) renderer.Render(*from);
  bytes = 0;
  renderer.Render(to);
  return bytes;
}

// ncurses on the same terminal type, writing into memory.
class Curses {
 public:
  Curses() {
    setlocale(LC_ALL, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    Out = std::tmpfile();  // ncurses writes to the descriptor, so a real file
    In = std::fopen("/dev/null", "r");
    Screen = newterm("xterm-256color", Out, In);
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

void BytesWritten(benchmark::State& state) {
  const Screens& s = TestScreens();
  std::size_t ours[3] = {}, theirs[3] = {};
  for (auto _ : state) {
    ours[0] = OurBytes(nullptr, s.Main);
    ours[1] = OurBytes(&s.Main, s.Box);
    ours[2] = OurBytes(&s.Main, s.OneCell);
    Curses curses;
    theirs[0] = curses.Draw(s.Main);
    theirs[1] = curses.Draw(s.Box);
    curses.Draw(s.Main);
    theirs[2] = curses.Draw(s.OneCell);
  }
  state.counters["first_frame"] = static_cast<double>(ours[0]);
  state.counters["first_frame_ncurses"] = static_cast<double>(theirs[0]);
  state.counters["box_40x4"] = static_cast<double>(ours[1]);
  state.counters["box_40x4_ncurses"] = static_cast<double>(theirs[1]);
  state.counters["one_cell"] = static_cast<double>(ours[2]);
  state.counters["one_cell_ncurses"] = static_cast<double>(theirs[2]);
}
BENCHMARK(BytesWritten)->Iterations(1);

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
