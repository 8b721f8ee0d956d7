#pragma once
// What the end-to-end tests share on top of PtySession: SGR mouse reports, a snapshot of the
// whole 80 x 25 screen, and the check that a screen was given back as it stood.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "pty_session.h"

namespace kx::e2e {

// A position as an SGR mouse report carries it: "column;row".
inline std::string At(int row, int column) {
  return std::to_string(column) + ";" + std::to_string(row);
}
// A press of the left button, as an xterm with SGR mouse reports sends it.
inline std::string Press(int row, int column) { return "\x1b[<0;" + At(row, column) + "M"; }
// A motion with the left button held.
inline std::string DragTo(int row, int column) { return "\x1b[<32;" + At(row, column) + "M"; }
// The release of the left button.
inline std::string Release(int row, int column) { return "\x1b[<0;" + At(row, column) + "m"; }

// A left click: the press, 50 ms for the program to take it, then the release.
inline void Click(PtySession& session, int row, int column) {
  session.Send(Press(row, column));
  session.Pump(50);
  session.Send(Release(row, column));
}

// Every cell of the 80 x 25 screen, row by row.
using Snapshot = std::vector<ScreenCell>;

// The screen now, to compare later with ExpectRestored.
inline Snapshot Take(const PtySession& session) {
  Snapshot cells;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) cells.push_back(session.Cell(row, column));
  return cells;
}

// Columns First to Last of one row, left out of ExpectRestored (Row 0: nothing is left out).
struct SkippedSpan {
  int Row = 0, First = 0, Last = 0;
  bool Holds(int row, int column) const { return row == Row && column >= First && column <= Last; }
};

// Text, colours, bold, blink and reverse all agree.
inline bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.Text == b.Text && a.Foreground == b.Foreground && a.Background == b.Background &&
         a.Bold == b.Bold && a.Blink == b.Blink && a.Reverse == b.Reverse;
}

// A cell for a failure message: 'text' foreground/background and its attributes.
inline std::string Describe(const ScreenCell& cell) {
  return "'" + cell.Text + "' " + std::to_string(cell.Foreground) + "/" +
         std::to_string(cell.Background) + (cell.Bold ? " bold" : "") +
         (cell.Blink ? " blink" : "") + (cell.Reverse ? " reverse" : "");
}

// Every cell, but the skipped span, as it was; names the first 5 that differ.
inline void ExpectRestored(const Snapshot& before, const PtySession& session,
                           SkippedSpan skipped = {}) {
  int differences = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (skipped.Holds(row, column)) continue;
      const ScreenCell& was = before[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
      const ScreenCell now = session.Cell(row, column);
      if (!SameCell(was, now) && ++differences <= 5)
        ADD_FAILURE() << "cell " << row << "," << column << " was " << Describe(was) << ", now "
                      << Describe(now);
    }
  }
  EXPECT_EQ(differences, 0) << session.Screen();
}

// The pointer cell shows in reverse: a click parks it at row 25, column 80, where it covers
// nothing a test reads, so that snapshots agree; then waits until the screen is still.
inline void ParkPointer(PtySession& session) {
  Click(session, 25, 80);
  ASSERT_TRUE(session.WaitStable());
}

}  // namespace kx::e2e
