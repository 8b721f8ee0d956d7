#pragma once
// Asks the terminal at start-up whether REP (CSI n b) repeats a character outside ASCII.
// Many terminals that call themselves xterm repeat only ASCII or ignore REP, so neither the
// name nor terminfo decides: the probe writes a glyph, asks where the cursor is, repeats the
// glyph once, asks again, and ends with a device attributes request that every terminal
// answers, so that a terminal without cursor reports does not cost the whole time limit.

#include <optional>
#include <string>
#include <string_view>

namespace kx::platform {

class TerminalSession;

class RepeatProbe {
 public:
  // The row the probe writes on; its reports cannot be taken for a modified F3 (row 1).
  static constexpr int kRow = 2;

  // utf8: the glyph goes as UTF-8; otherwise as the line-drawing set's checkerboard.
  explicit RepeatProbe(bool utf8) : Utf8(utf8) {}

  std::string Query() const;
  // Takes what the terminal sent; true once the answers are in (both cursor reports, or the
  // device attributes that come last).
  bool Add(std::string_view bytes);
  // The glyph was repeated: the cursor moved as far again after the REP.
  bool Repeats() const;
  // What the terminal sent that answered nothing of the probe (keys, other answers), in order.
  std::string TakeOtherInput();

 private:
  enum class Match { Partial, CursorReport, Attributes, Other };
  Match MatchAt(std::string_view bytes, int& column, std::size_t& length) const;

  bool Utf8;
  std::string Unseen;  // bytes that may yet be the start of an answer
  std::string Other;
  std::optional<int> Columns[2];
  int Reports = 0;
  bool Attributes = false;  // the device attributes came, and with them the last answer
};

// Sends the probe and waits up to timeoutMs for the answers; what else arrived meanwhile is
// put back to be read. True when the terminal proved that it repeats.
bool ProbeRepeat(TerminalSession& session, bool utf8, int timeoutMs = 500);

}  // namespace kx::platform
