#pragma once
// Draws screen memory on a terminal: only the cells that changed since the last frame, runs
// merged, colours sent only when they change, the whole frame in one write.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/screen_memory.h"
#include "platform/terminal/terminal_glyphs.h"

namespace kx::inline platform {

enum class ColorMode {
  Ansi16,     // the terminal's 16 colours
  TrueColor,  // the exact VGA colours in 24-bit form
  Mono        // bright foregrounds in bold, light backgrounds in reverse
};

struct RendererOptions {
  ColorMode Colors = ColorMode::Ansi16;
  bool Repeat = false;            // the terminal proved that it repeats any glyph (CSI n b)
  int TerminalColumns = 80;       // exactly 80: writing column 80 wraps to the next row
  std::string Charset = "UTF-8";  // the locale's character set
};

class ScreenRenderer {
 public:
  using Writer = std::function<void(std::string_view)>;
  ScreenRenderer(RendererOptions options, Writer writer);

  // Writes what changed, with the mouse pointer's cell (if any) shown in reverse video as the
  // driver's text pointer does (attribute XOR 77h). Returns the bytes written (0: nothing).
  std::size_t Render(const ScreenMemory& screen, std::optional<int> pointerIndex = {});
  // The next frame clears the terminal and draws every cell (a resize, a return from Ctrl+Z).
  void Invalidate();
  void SetOptions(RendererOptions options);
  // REP for the frames to come; what the terminal shows stays as it is.
  void AllowRepeat(bool repeat) { Options.Repeat = repeat; }

 private:
  struct Style {
    std::uint8_t Attr = 0;
    bool Blink = false;
    friend bool operator==(const Style&, const Style&) = default;
  };
  void RenderRow(const std::array<Cell, kScreenRows * kScreenColumns>& cells, int row);
  // Erases a run of blanks where that is shorter and looks the same; returns the cells erased.
  int EraseBlanks(const std::array<Cell, kScreenRows * kScreenColumns>& cells, int row, int column,
                  int last);
  void MoveTo(int row, int column);
  void SetStyle(Style style);
  void PutCell(const Cell& cell, int row, int column);
  void ShiftTo(bool lineDrawing);
  std::size_t RunLength(const std::array<Cell, kScreenRows * kScreenColumns>& cells, int row,
                        int column, int end) const;

  RendererOptions Options;
  TerminalGlyphs Glyphs;
  Writer Write;
  std::string Out;
  std::array<Cell, kScreenRows * kScreenColumns> Sent{};
  // The last screen and pointer asked for: an idle poll compares these and stops.
  std::array<Cell, kScreenRows * kScreenColumns> LastScreen{};
  std::optional<int> LastPointer;
  bool Valid = false;                   // Sent is what the terminal shows
  std::optional<Style> Current;         // colours last sent; none after a reset
  int CursorRow = 0, CursorColumn = 0;  // 0: not known
  bool ShiftedOut = false;              // the line-drawing set is in use (SO)
};

}  // namespace kx::inline platform
