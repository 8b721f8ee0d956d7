#pragma once
// The 80 x 25 text screen as display memory: a character byte and an attribute byte per cell.

#include <array>
#include <cstdint>

namespace kx::inline platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
  std::uint8_t Char = ' ';
  std::uint8_t Attr = 0x07;  // background * 16 + foreground
  bool Blink = false;        // a foreground of 16 to 31 was written; not part of the attribute
  friend bool operator==(const Cell&, const Cell&) = default;
};

class ScreenMemory {
 public:
  // Rows and columns count from 1; callers keep them on the screen.
  Cell& At(int row, int column) { return Cells[Index(row, column)]; }
  const Cell& At(int row, int column) const { return Cells[Index(row, column)]; }
  static bool OnScreen(int row, int column) {
    return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
  }

  std::array<Cell, kScreenRows * kScreenColumns> Cells{};

 private:
  static int Index(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }
};

}  // namespace kx::inline platform
