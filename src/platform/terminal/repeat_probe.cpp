/*
 * Sends both measurements in one string, then keeps the first two cursor columns reported for its
 * row and compares the two advances.
 */
#include "platform/terminal/repeat_probe.h"

namespace kx::inline platform {

std::string RepeatProbe::Query() const {
  const std::string place = "\x1b[" + std::to_string(kRow) + ";1H";
  const std::string report = "\x1b[6n";
  if (Utf8) return place + "\xE2\x96\x93" + report + "\x1b[1b" + report + "\x1b[c";
  return place +
         "\x1b)0\x0e"
         "a" +
         report + "\x1b[1b\x0f" + report + "\x1b[c";
}

bool RepeatProbe::Answer(const InputEvent& event) {
  if (event.What == InputEvent::Kind::DeviceAttributes) Attributes = true;
  // The limit of two keeps the index inside Columns.
  if (event.What == InputEvent::Kind::CursorReport && event.Row == kRow && Reports < 2)
    Columns[Reports++] = event.Column;
  return Attributes || Reports == 2;
}

bool RepeatProbe::Repeats() const {
  if (!Columns[0] || !Columns[1]) return false;
  // Writing starts in column 1, so reports 2 and 3 give width 1 and a match; 2 and 2 mean REP did
  // nothing.
  const int width = *Columns[0] - 1;
  return width > 0 && *Columns[1] - *Columns[0] == width;
}

}  // namespace kx::inline platform
