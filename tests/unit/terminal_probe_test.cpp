// The probe for REP and the settings read from the environment: REP only where the terminal
// moved the cursor as far again, whatever TERM says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/input_decoder.h"
#include "platform/terminal/repeat_probe.h"
#include "platform/terminal/terminal_settings.h"
#include "support/scoped_environment.h"

namespace kx::platform {
namespace {

// Keys is compared in full, so an empty list also asserts that none of the answers came through as
// a keystroke.
struct ProbeRow {
  const char* Name;
  std::string Answers;
  bool Repeats;
  std::vector<std::string> Keys;  // what the program gets of the same bytes
};

// The answers come through the decoder among the keys, one byte at a time as a slow link
// gives them or all at once.
TEST(RepeatProbeTest, RepeatOnlyWhereTheCursorMovedAsFarAgain) {
  // The numbers are cursor columns, starting from column 1: reports of 2 and 3 mean the glyph
  // moved the cursor by 1 and REP by 1 again, while 2 and 2 mean REP moved nothing. A wide glyph
  // gives 3 and 5. Braces make std::string{'\0', 60} a string of two characters, 0 and 60, not
  // sixty zeros.
  const std::vector<ProbeRow> rows = {
      {"repeats any glyph (libvterm, xterm)", "\x1b[2;2R\x1b[2;3R\x1b[?62;22c", true, {}},
      {"repeats only ASCII (tmux) or ignores REP (screen)",
       "\x1b[2;2R\x1b[2;2R\x1b[?1;2c",
       false,
       {}},
      {"no cursor reports at all", "\x1b[?1;2c", false, {}},
      {"a glyph two cells wide, repeated", "\x1b[2;3R\x1b[2;5R\x1b[?1;2c", true, {}},
      {"a glyph two cells wide, not repeated", "\x1b[2;3R\x1b[2;3R\x1b[?1;2c", false, {}},
      {"keys typed meanwhile are kept, in order",
       "a\x1b[?1u\x1b[2;2R\x1bOQ\x1b[2;3Rb\x1b[?1;2c",
       true,
       {"a", std::string{'\0', 60}, "b"}},
      {"Shift+F3 is a key, not a report of row 1",
       "\x1b[1;2R\x1b[2;2R\x1b[2;3R",
       true,
       {std::string{'\0', 86}}},
      {"what follows the answers is a key",
       "\x1b[2;2R\x1b[2;3R\x1b[?1;2c\x1b[21~",
       true,
       {std::string{'\0', 68}}},
  };
  for (const ProbeRow& row : rows) {
    for (bool bytewise : {false, true}) {
      SCOPED_TRACE(std::string(row.Name) + (bytewise ? ", bytewise" : ""));
      RepeatProbe probe(true);
      InputDecoder decoder;
      bool done = false;
      std::vector<std::string> keys;
      // Takes what the decoder has ready and empties its list, since a second call would otherwise
      // count the same events again. Keys are collected whether or not the probe is done.
      auto take = [&] {
        for (const InputEvent& event : decoder.Events) {
          if (event.What == InputEvent::Kind::Key) keys.push_back(event.Keystroke);
          // The first true is kept: a later event, such as the key behind the answers in the last
          // row, no longer reaches the probe.
          if (!done) done = probe.Answer(event);
        }
        decoder.Events.clear();
      };
      if (bytewise) {
        for (char c : row.Answers) {
          decoder.Add(static_cast<std::uint8_t>(c));
          take();
        }
      } else {
        for (char c : row.Answers) decoder.Add(static_cast<std::uint8_t>(c));
        take();
      }
      EXPECT_TRUE(done);
      EXPECT_EQ(probe.Repeats(), row.Repeats);
      EXPECT_EQ(keys, row.Keys);
    }
  }
}

// The query goes to row 2, column 1, so its reports cannot be taken for Shift+F3, which looks like
// a report of row 1. The last request, ESC [ c, is for a terminal that gives no cursor reports:
// its reply alone ends the probe.
TEST(RepeatProbeTest, TheQueryWritesAGlyphAndRepeatsItBetweenTwoReports) {
  EXPECT_EQ(RepeatProbe(true).Query(), "\x1b[2;1H▓\x1b[6n\x1b[1b\x1b[6n\x1b[c");
  // Outside UTF-8 the glyph is the line-drawing set's checkerboard: no byte above 7Fh.
  const std::string narrow = RepeatProbe(false).Query();
  // ESC ) 0 and 0Eh switch to the line-drawing set, and 0Fh switches back only after the REP. The
  // literal is split before the a because a is a hex digit and would become part of \x0e.
  EXPECT_EQ(narrow,
            "\x1b[2;1H\x1b)0\x0e"
            "a\x1b[6n\x1b[1b\x0f\x1b[6n\x1b[c");
}

// TERM stands first in each row, because the failure messages print Environment[0] as the row's
// label.
struct SettingsRow {
  std::vector<std::pair<std::string, std::string>> Environment;  // "": unset
  ColorMode Colors;
  std::string Charset;
};

TEST(TerminalSettingsTest, ColoursAndCharacterSetComeFromTheEnvironmentButNeverRepeat) {
  const std::vector<SettingsRow> rows = {
      {{{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}}, ColorMode::Ansi16, "UTF-8"},
      {{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"LC_ALL", "C"}},
       ColorMode::TrueColor,
       "ANSI_X3.4-1968"},
      {{{"TERM", "vt100"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", ""}},
       ColorMode::Mono,
       "ANSI_X3.4-1968"},
      {{{"TERM", "tmux-256color"}, {"NO_COLOR", "1"}, {"LC_ALL", "C.UTF-8"}},
       ColorMode::Mono,
       "UTF-8"},
      // Named but not installed: the name still says what the terminal expects.
      {{{"TERM", "screen"}, {"LC_ALL", ""}, {"LC_CTYPE", "xx_YY.UTF-8"}},
       ColorMode::Ansi16,
       "UTF-8"},
      {{{"TERM", "screen"}, {"LC_ALL", "xx_YY.ISO-8859-1@euro"}}, ColorMode::Ansi16, "ISO-8859-1"},
  };
  for (const SettingsRow& row : rows) {
    auto environment = row.Environment;
    // A variable the row does not name is added as unset, or the settings of whoever runs the
    // tests would decide the result.
    for (const char* name : {"COLORTERM", "NO_COLOR", "LC_ALL", "LC_CTYPE", "LANG"}) {
      bool given = false;
      for (const auto& entry : environment) given = given || entry.first == name;
      if (!given) environment.emplace_back(name, "");
    }
    kx::testing::ScopedEnvironment scoped;
    for (const auto& [name, value] : environment)
      scoped.Set(name, value.empty() ? std::nullopt : std::optional(value));
    const TerminalSettings settings = TerminalSettings::FromEnvironment();
    EXPECT_EQ(settings.Renderer.Colors, row.Colors) << row.Environment[0].second;
    EXPECT_EQ(settings.Renderer.Charset, row.Charset) << row.Environment[0].second;
    EXPECT_FALSE(settings.Renderer.Repeat) << "only the terminal itself can prove REP";
  }
}

}  // namespace
}  // namespace kx::platform
