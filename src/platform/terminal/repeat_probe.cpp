#include "platform/terminal/repeat_probe.h"

#include <cctype>
#include <chrono>

#include "platform/terminal/terminal_session.h"

namespace kx::platform {

namespace {

constexpr char kEscape = '\x1b';
// Longer than any answer of the probe: such a sequence is someone else's.
constexpr std::size_t kLongestAnswer = 32;

}  // namespace

std::string RepeatProbe::Query() const {
  const std::string place = "\x1b[" + std::to_string(kRow) + ";1H";
  const std::string report = "\x1b[6n";
  if (Utf8) return place + "\xE2\x96\x93" + report + "\x1b[1b" + report + "\x1b[c";
  return place +
         "\x1b)0\x0e"
         "a" +
         report + "\x1b[1b\x0f" + report + "\x1b[c";
}

RepeatProbe::Match RepeatProbe::MatchAt(std::string_view bytes, int& column,
                                        std::size_t& length) const {
  if (bytes.size() < 2) return Match::Partial;
  if (bytes[1] != '[') return Match::Other;
  std::size_t i = 2;
  const bool isPrivate = i < bytes.size() && bytes[i] == '?';
  if (isPrivate) ++i;
  int fields[2] = {0, 0};
  int field = 0;
  for (; i < bytes.size() && i < kLongestAnswer; ++i) {
    const char c = bytes[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (field < 2 && fields[field] < 10000) fields[field] = fields[field] * 10 + (c - '0');
    } else if (c == ';') {
      ++field;
    } else {
      length = i + 1;
      if (isPrivate && c == 'c') return Match::Attributes;
      if (!isPrivate && c == 'R' && field == 1 && fields[0] == kRow) {
        column = fields[1];
        return Match::CursorReport;
      }
      return Match::Other;
    }
  }
  return i < kLongestAnswer ? Match::Partial : Match::Other;
}

bool RepeatProbe::Add(std::string_view bytes) {
  Unseen += bytes;
  std::size_t i = 0;
  while (i < Unseen.size()) {
    if (Unseen[i] != kEscape) {
      Other += Unseen[i++];
      continue;
    }
    int column = 0;
    std::size_t length = 0;
    const Match match = MatchAt(std::string_view(Unseen).substr(i), column, length);
    if (match == Match::Partial) break;
    if (match == Match::Other || (match == Match::CursorReport && Reports == 2) ||
        (match == Match::Attributes && Attributes)) {
      Other += Unseen[i++];  // the rest of it follows as ordinary bytes
      continue;
    }
    if (match == Match::CursorReport) Columns[Reports++] = column;
    if (match == Match::Attributes) Attributes = true;
    i += length;
  }
  Unseen.erase(0, i);
  return Attributes || Reports == 2;
}

bool RepeatProbe::Repeats() const {
  if (!Columns[0] || !Columns[1]) return false;
  const int width = *Columns[0] - 1;
  return width > 0 && *Columns[1] - *Columns[0] == width;
}

std::string RepeatProbe::TakeOtherInput() {
  std::string out = std::move(Other) + std::move(Unseen);
  Other.clear();
  Unseen.clear();
  return out;
}

bool ProbeRepeat(TerminalSession& session, bool utf8, int timeoutMs) {
  RepeatProbe probe(utf8);
  session.Write(probe.Query());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[256];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0 || session.Gone()) break;
    const std::size_t n = session.Read(buffer, sizeof buffer, static_cast<int>(left));
    if (n > 0 && probe.Add(std::string_view(buffer, n))) break;
  }
  session.PutBack(probe.TakeOtherInput());
  return probe.Repeats();
}

}  // namespace kx::platform
