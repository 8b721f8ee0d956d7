#pragma once
// Asks the terminal whether REP (CSI n b) repeats a character outside ASCII. Many terminals
// that call themselves xterm repeat only ASCII or ignore REP, so neither the name nor terminfo
// decides: the probe writes a glyph, asks where the cursor is, repeats the glyph once, asks
// again, and ends with a device attributes request that every terminal answers. Nothing waits
// for the answers: the input decoder reads them among the keys whenever they come, and until
// then the screen is drawn without REP.

#include <optional>
#include <string>

#include "platform/terminal/input_decoder.h"

namespace kx::inline platform {

class RepeatProbe {
 public:
  // The row the probe writes on; its reports cannot be taken for a modified F3 (row 1).
  static constexpr int kRow = 2;

  // utf8: the glyph goes as UTF-8; otherwise as the line-drawing set's checkerboard.
  explicit RepeatProbe(bool utf8) : Utf8(utf8) {}

  std::string Query() const;
  // Takes a cursor report or the device attributes; true once the answers are in (both
  // reports, or the attributes that come last).
  bool Answer(const InputEvent& event);
  // The glyph was repeated: the cursor moved as far again after the REP.
  bool Repeats() const;

 private:
  bool Utf8;
  std::optional<int> Columns[2];
  int Reports = 0;
  bool Attributes = false;
};

}  // namespace kx::inline platform
