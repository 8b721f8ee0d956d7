#include "platform/terminal/screen_renderer.h"

#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/vga_palette.h"

namespace kx::inline platform {

namespace {

constexpr int kCells = kScreenRows * kScreenColumns;

// DOS colour numbers count blue first, ANSI ones red first.
constexpr int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
std::string Rgb(int selector, std::uint32_t rgb) {
  return std::to_string(selector) + ";2;" + std::to_string(rgb >> 16) + ";" +
         std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF);
}

std::string ColourParam(int colour, bool background, ColorMode mode) {
  if (mode == ColorMode::TrueColor)
    return Rgb(background ? 48 : 38, kVgaPalette[static_cast<std::size_t>(colour)]);
  const int base = (colour < 8 ? 30 : 90) + (background ? 10 : 0);
  return std::to_string(base + kAnsiOfDos[colour & 7]);
}

// Monochrome: bold for a bright foreground, reverse for a light background.
int MonoFlags(std::uint8_t attr) {
  const int fg = attr & 15, bg = attr >> 4;
  return (fg >= 9 ? 1 : 0) | (bg == 7 || bg >= 9 ? 2 : 0);
}

// Cursor position, or the row alone when the column is 1.
std::string AbsoluteMove(int row, int column) {
  if (column == 1) return row == 1 ? "\x1b[H" : "\x1b[" + std::to_string(row) + "H";
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string Csi(int n, char final) {
  return n == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(n) + final;
}

std::string Shortest(std::initializer_list<std::string> moves) {
  std::string best = *moves.begin();
  for (const std::string& move : moves)
    if (move.size() < best.size()) best = move;
  return best;
}

// The shortest way from one cell to another, by relative moves where they are shorter than
// a position: line feeds (raw output: a line feed keeps the column), a carriage return,
// backspaces, steps left or right, an absolute column or row. From a pending wrap the column is set
// first.
std::string ShortestMove(int fromRow, int fromColumn, int row, int column, bool pendingWrap) {
  std::string across;  // to the column, from fromColumn
  if (column == 1) {
    across = "\r";
  } else if (pendingWrap) {
    across = Shortest({"\r" + Csi(column - 1, 'C'), Csi(column, 'G')});
  } else if (column > fromColumn) {
    across = Shortest({Csi(column - fromColumn, 'C'), Csi(column, 'G')});
  } else if (column < fromColumn) {
    const int left = fromColumn - column;
    across =
        Shortest({left <= 3 ? std::string(static_cast<std::size_t>(left), '\b') : Csi(left, 'D'),
                  Csi(column, 'G'), "\r" + Csi(column - 1, 'C')});
  }
  std::string down;  // to the row, in the same column
  const int rows = row - fromRow;
  if (rows > 0)
    down = Shortest(
        {std::string(static_cast<std::size_t>(rows), '\n'), Csi(rows, 'B'), Csi(row, 'd')});
  if (rows < 0)
    down = Shortest({rows == -1 ? std::string("\x1bM") : Csi(-rows, 'A'), Csi(row, 'd')});
  return Shortest({AbsoluteMove(row, column), across + down});
}

void AddParam(std::string& params, std::string_view param) {
  if (!params.empty()) params += ';';
  params += param;
}

}  // namespace

ScreenRenderer::ScreenRenderer(RendererOptions options, Writer writer)
    : Options(options), Glyphs(Options.Charset), Write(std::move(writer)) {}

void ScreenRenderer::Invalidate() { Valid = false; }

void ScreenRenderer::SetOptions(RendererOptions options) {
  if (options.Charset != Options.Charset) Glyphs = TerminalGlyphs(options.Charset);
  Options = std::move(options);
  Invalidate();
}

std::size_t ScreenRenderer::Render(const ScreenMemory& screen, std::optional<int> pointerIndex) {
  static_assert(sizeof(Cell) == 3, "cells compare as bytes");
  if (Valid && pointerIndex == LastPointer &&
      std::memcmp(screen.Cells.data(), LastScreen.data(), sizeof LastScreen) == 0)
    return 0;
  LastScreen = screen.Cells;
  LastPointer = pointerIndex;
  auto cells = screen.Cells;
  if (pointerIndex && *pointerIndex >= 0 && *pointerIndex < kCells)
    cells[static_cast<std::size_t>(*pointerIndex)].Attr ^= 0x77;
  Out.clear();
  if (!Valid) {
    Out += "\x1b[0m\x1b[H\x1b[2J";
    // G1 is the line-drawing set, shifted in with SO for the cells that need it.
    if (!Glyphs.Utf8()) Out += "\x1b)0\x0f";
    ShiftedOut = false;
    Current.reset();
    if (Options.Colors == ColorMode::Mono) Current = Style{0x07, false};
    CursorRow = CursorColumn = 1;
  }
  for (int row = 1; row <= kScreenRows; ++row) RenderRow(cells, row);
  ShiftTo(false);  // whatever is written next, by anyone, is plain text
  Valid = true;
  Sent = cells;
  if (Out.empty()) return 0;
  Write(Out);
  return Out.size();
}

std::size_t ScreenRenderer::RunLength(const std::array<Cell, kCells>& cells, int row, int column,
                                      int end) const {
  const std::size_t first = static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1);
  std::size_t n = 1;
  while (column + static_cast<int>(n) <= end && cells[first + n] == cells[first]) ++n;
  return n;
}

void ScreenRenderer::RenderRow(const std::array<Cell, kCells>& cells, int row) {
  const std::size_t base = static_cast<std::size_t>((row - 1) * kScreenColumns);
  auto changed = [&](int column) {
    const std::size_t i = base + static_cast<std::size_t>(column - 1);
    return !Valid || !(cells[i] == Sent[i]);
  };
  int last = kScreenColumns;
  while (last >= 1 && !changed(last)) --last;
  for (int column = 1; column <= last;) {
    if (!changed(column)) {
      // A short gap in the current colours costs less to write again than to step over.
      int gapEnd = column;
      std::size_t bytes = 0;
      bool cheap = CursorRow == row && CursorColumn == column;
      while (cheap && !changed(gapEnd)) {
        const Cell& cell = cells[base + static_cast<std::size_t>(gapEnd - 1)];
        const TerminalGlyph& glyph = Glyphs.Of(cell.Char);
        bytes += glyph.Bytes.size();
        cheap = Current && Current->Attr == cell.Attr && Current->Blink == cell.Blink &&
                glyph.LineDrawing == ShiftedOut && bytes < 4;
        ++gapEnd;
      }
      if (!cheap) {
        column = gapEnd;
        while (column <= last && !changed(column)) ++column;
        continue;
      }
    }
    if (const int erased = EraseBlanks(cells, row, column, last)) {
      column += erased;
      continue;
    }
    MoveTo(row, column);
    const Cell& cell = cells[base + static_cast<std::size_t>(column - 1)];
    const std::size_t run = Options.Repeat ? RunLength(cells, row, column, last) : 1;
    PutCell(cell, row, column);
    const std::size_t glyph = Glyphs.Of(cell.Char).Bytes.size();
    const std::string count = std::to_string(run - 1);
    if (run > 1 && (run - 1) * glyph > 3 + count.size()) {
      Out += "\x1b[" + count + "b";
      column += static_cast<int>(run);
      CursorColumn = column;
    } else {
      ++column;
    }
  }
}

// Erasing fills with the current background on some terminals and with the default one on
// others (GNU screen), and no terminal can show which at start-up; so only a blank in the
// terminal's own colours, as the monochrome scheme sends its plain cells, is erased.
int ScreenRenderer::EraseBlanks(const std::array<Cell, kCells>& cells, int row, int column,
                                int last) {
  const std::size_t base = static_cast<std::size_t>((row - 1) * kScreenColumns);
  const Cell& cell = cells[base + static_cast<std::size_t>(column - 1)];
  const TerminalGlyph& glyph = Glyphs.Of(cell.Char);
  if (Options.Colors != ColorMode::Mono || MonoFlags(cell.Attr) != 0 || glyph.Bytes != " ")
    return 0;
  const int run = static_cast<int>(RunLength(cells, row, column, last));
  bool toRowEnd = true;
  for (int c = column; c <= kScreenColumns && toRowEnd; ++c)
    toRowEnd = cells[base + static_cast<std::size_t>(c - 1)] == cell;
  std::size_t written = static_cast<std::size_t>(run);
  if (Options.Repeat && run > 1) written = std::min(written, 1 + Csi(run - 1, 'b').size());
  const std::string erase = toRowEnd ? "\x1b[K" : Csi(run, 'X');
  const std::size_t erasing =
      erase.size() + (toRowEnd || column + run > last ? 0 : Csi(run, 'C').size());
  if (erasing >= written) return 0;
  MoveTo(row, column);
  SetStyle(Style{cell.Attr, cell.Blink});  // the terminal's own colours: erased cells match
  Out += erase;
  return run;
}

void ScreenRenderer::MoveTo(int row, int column) {
  if (CursorRow == row && CursorColumn == column) return;
  const bool wraps = Options.TerminalColumns == kScreenColumns;
  // After column 80 of an 80-column terminal the cursor waits to wrap: only a carriage
  // return or an absolute column means the same on every terminal from there.
  const bool pendingWrap = wraps && CursorColumn == kScreenColumns + 1;
  if (pendingWrap && CursorRow + 1 == row && column == 1) {
    return;  // the next character wraps there by itself
  }
  Out += CursorRow > 0 && CursorColumn > 0
             ? ShortestMove(CursorRow, CursorColumn, row, column, pendingWrap)
             : AbsoluteMove(row, column);
  CursorRow = row;
  CursorColumn = column;
}

void ScreenRenderer::SetStyle(Style style) {
  if (Current && *Current == style) return;
  std::string params;
  const bool known = Current.has_value();
  if (Options.Colors == ColorMode::Mono) {
    const int want = MonoFlags(style.Attr);
    const int had = known ? MonoFlags(Current->Attr) : 0;
    if ((want ^ had) & 1) AddParam(params, want & 1 ? "1" : "22");
    if ((want ^ had) & 2) AddParam(params, want & 2 ? "7" : "27");
  } else {
    if (!known || (Current->Attr & 15) != (style.Attr & 15))
      AddParam(params, ColourParam(style.Attr & 15, false, Options.Colors));
    if (!known || (Current->Attr >> 4) != (style.Attr >> 4))
      AddParam(params, ColourParam(style.Attr >> 4, true, Options.Colors));
  }
  if ((known ? Current->Blink : false) != style.Blink) AddParam(params, style.Blink ? "5" : "25");
  Current = style;
  if (!params.empty()) Out += "\x1b[" + params + "m";
}

void ScreenRenderer::PutCell(const Cell& cell, int row, int column) {
  SetStyle(Style{cell.Attr, cell.Blink});
  const TerminalGlyph& glyph = Glyphs.Of(cell.Char);
  ShiftTo(glyph.LineDrawing);
  Out += glyph.Bytes;
  if (CursorRow != row) CursorRow = row;  // after an automatic wrap
  CursorColumn = column + 1;
}

void ScreenRenderer::ShiftTo(bool lineDrawing) {
  if (lineDrawing == ShiftedOut) return;
  Out += lineDrawing ? '\x0e' : '\x0f';
  ShiftedOut = lineDrawing;
}

}  // namespace kx::inline platform
