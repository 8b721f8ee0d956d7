// The input decoder: every dialect of a key folds into the keystroke a PC BIOS gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/input_decoder.h"

namespace kx::platform {
namespace {

// "59" for an extended key (0, 59), "'a'" for a character, "#13" for a control code.
std::string Describe(const InputEvent& event) {
  // Kinds that carry no keystroke return here. Every other kind leaves the switch and is described
  // by its `Keystroke` below.
  switch (event.What) {
    case InputEvent::Kind::AltPress:
      return "alt-down";
    case InputEvent::Kind::AltRelease:
      return "alt-up";
    case InputEvent::Kind::KittyAnswer:
      return "kitty";
    case InputEvent::Kind::CursorReport:
      return "cursor " + std::to_string(event.Row) + "," + std::to_string(event.Column);
    case InputEvent::Kind::DeviceAttributes:
      return "attributes";
    // Row comes before column here, while a mouse report on the wire gives the column first:
    // `\x1b[<0;10;5M` reads "mouse 5,10 b1".
    case InputEvent::Kind::Mouse:
      return "mouse " + std::to_string(event.Row) + "," + std::to_string(event.Column) + " b" +
             std::to_string(event.Buttons);
    default:
      break;
  }
  const std::string& k = event.Keystroke;
  std::string text = event.What == InputEvent::Kind::AltKey ? "alt " : "";
  // The cast matters because `char` may be signed: F11 is {0, 133}, and without the cast it could
  // print as -123.
  if (k.size() == 2 && k[0] == '\0') return text + std::to_string(static_cast<unsigned char>(k[1]));
  // Bytes from 80h up fail this test whether `char` is signed or not, so £ comes out as "#156" and
  // not as a raw byte in quotes.
  if (k.size() == 1 && k[0] >= 0x20 && k[0] < 0x7F) return text + "'" + k + "'";
  if (k.size() == 1) return text + "#" + std::to_string(static_cast<unsigned char>(k[0]));
  // An empty or overlong keystroke gets a "?", so it can't pass for an expected key in a
  // comparison.
  return text + "?" + k;
}

// Runs the bytes through a fresh decoder, one at a time as a terminal would deliver them, and
// joins the events with " | ". No events give an empty string, which is how the rows say that
// input was dropped.
std::string Decode(std::string_view bytes) {
  InputDecoder decoder;
  for (char c : bytes) decoder.Add(static_cast<std::uint8_t>(c));
  // The end of the input counts as a full silence. This settles whatever is still held back: a
  // last `\x1b` becomes Escape, `\x1b[` becomes Alt+[, and `\x1b[1;5` is discarded.
  decoder.Timeout(InputDecoder::kEscapeWaitMs);
  std::string out;
  for (const InputEvent& event : decoder.Events)
    out += (out.empty() ? "" : " | ") + Describe(event);
  return out;
}

struct Row {
  const char* Family;
  // A `std::string` so that a row can hold a zero byte. It has to be built with a length, as for
  // Ctrl+@, because a plain literal would stop at the zero.
  std::string Bytes;
  std::string Expected;
};

void ExpectRows(const std::vector<Row>& rows) {
  // EXPECT and not ASSERT, so one failing row doesn't hide the rows after it.
  for (const Row& row : rows) EXPECT_EQ(Decode(row.Bytes), row.Expected) << row.Family;
}

// The codes run in blocks: F1 to F10 are 59 to 68, with Shift 84 to 93, with Ctrl from 94, with
// Alt from 104. F11 and F12 lie outside them, at 133 and 134. The xterm modifier is one plus Shift
// 1, Alt 2 and Ctrl 4, so `1;5Q` is 5 - 1 = 4, Ctrl, and F2 gives 94 + 1 = 95.
TEST(TerminalDecoderTest, FunctionKeysInEveryDialect) {
  // The tilde numbers have gaps: 15 is F5 but 17 is F6, and 21 is F10 but 23 is F11. Subtracting a
  // constant from them would therefore give wrong keys. The rxvt rows mark the modifier by the
  // final character instead, `^` for Ctrl and `$` for Shift.
  ExpectRows({
      {"xterm F1 (SS3)", "\x1bOP", "59"},
      {"xterm F4 (SS3)", "\x1bOS", "62"},
      {"xterm Shift+F1", "\x1b[1;2P", "84"},
      {"xterm Ctrl+F2", "\x1b[1;5Q", "95"},
      {"xterm Alt+F4", "\x1b[1;3S", "alt 107"},
      {"old xterm Shift+F1", "\x1bO2P", "84"},
      {"VT220 F1", "\x1b[11~", "59"},
      {"VT220 F5", "\x1b[15~", "63"},
      {"VT220 F6", "\x1b[17~", "64"},
      {"VT220 F10", "\x1b[21~", "68"},
      {"VT220 F11", "\x1b[23~", "133"},
      {"VT220 F12", "\x1b[24~", "134"},
      {"xterm Shift+F10", "\x1b[21;2~", "93"},
      {"xterm Ctrl+F12", "\x1b[24;5~", "138"},
      {"xterm Alt+F12", "\x1b[24;3~", "alt 140"},
      {"Linux console F1", "\x1b[[A", "59"},
      {"Linux console F5", "\x1b[[E", "63"},
      {"rxvt Ctrl+F1", "\x1b[11^", "94"},
      {"rxvt Shift+F3", "\x1b[25~", "86"},
      {"rxvt Shift+F10", "\x1b[34~", "93"},
      {"rxvt Shift+F12", "\x1b[24$", "136"},
      {"kitty F3", "\x1b[13~", "61"},
  });
}

// Shift leaves a cursor key's code as it is, while Ctrl and Alt change it: Up is 72 with or
// without Shift, and 152 with Alt. Rows with two keys in one string also show that the decoder
// starts afresh after each sequence.
TEST(TerminalDecoderTest, CursorAndEditingKeys) {
  ExpectRows({
      {"xterm Up", "\x1b[A", "72"},
      {"xterm Down", "\x1b[B", "80"},
      {"xterm Right", "\x1b[C", "77"},
      {"xterm Left", "\x1b[D", "75"},
      {"application Up", "\x1bOA", "72"},
      {"xterm Home/End", "\x1b[H\x1b[F", "71 | 79"},
      {"VT220 Home/End", "\x1b[1~\x1b[4~", "71 | 79"},
      {"rxvt Home/End", "\x1b[7~\x1b[8~", "71 | 79"},
      {"Insert, Delete", "\x1b[2~\x1b[3~", "82 | 83"},
      {"PgUp, PgDn", "\x1b[5~\x1b[6~", "73 | 81"},
      {"xterm Ctrl+Left", "\x1b[1;5D", "115"},
      {"xterm Ctrl+PgDn", "\x1b[6;5~", "118"},
      {"xterm Shift+Up", "\x1b[1;2A", "72"},
      {"xterm Alt+Up", "\x1b[1;3A", "alt 152"},
      {"rxvt Shift+Up", "\x1b[a", "72"},
      {"rxvt Ctrl+Right", "\x1bOc", "116"},
      {"Shift+Tab", "\x1b[Z", "15"},
      {"keypad Enter (SS3)", "\x1bOM", "#13"},
  });
}

TEST(TerminalDecoderTest, TextControlsAndAlt) {
  // Some literals are split because `\x` takes every hex digit that follows: "\x1bf" would be read
  // as one number, 1BFh. An Alt code stands for the key and not the character, so f and F both
  // give 33.
  ExpectRows({
      {"letters", "aZ", "'a' | 'Z'"},
      {"Enter, Tab, Esc+timeout", "\r\t\x1b", "#13 | #9 | #27"},
      {"Backspace as DEL", "\x7f", "#8"},
      {"Backspace as BS", "\b", "#8"},
      {"Ctrl+A, Ctrl+Z", "\x01\x1a", "#1 | #26"},
      {"Ctrl+@", std::string(1, '\0'), "3"},
      {"Alt+F",
       "\x1b"
       "f",
       "alt 33"},
      {"Alt+Shift+F",
       "\x1b"
       "F",
       "alt 33"},
      {"Alt+1, Alt+0",
       "\x1b"
       "1\x1b"
       "0",
       "alt 120 | alt 129"},
      {"Alt+minus, Alt+equals", "\x1b-\x1b=", "alt 130 | alt 131"},
      {"Alt+Q, Alt+M", "\x1bq\x1bm", "alt 16 | alt 50"},
      {"Alt+Backspace", "\x1b\x7f", "alt 14"},
      {"Alt+[ alone", "\x1b[", "alt 26"},
      {"Alt+O alone", "\x1bO", "alt 24"},
  });
}

// A terminal that held a lone Esc back (GNU screen with mouse reports on) sends it glued to
// the next key: an Esc before a complete sequence is Escape, then that key.
TEST(TerminalDecoderTest, AnEscBeforeASequenceIsEscapeThenThatKey) {
  // In the Alt+F row the second Esc belongs to the letter, and only the first is a key by itself.
  // A run of Escs with nothing after it gives one Escape for each byte.
  ExpectRows({
      {"Esc, F2 (SS3)", "\x1b\x1bOQ", "#27 | 60"},
      {"Esc, F1 (VT220)", "\x1b\x1b[11~", "#27 | 59"},
      {"Esc, Up", "\x1b\x1b[A", "#27 | 72"},
      {"Esc, Alt+F",
       "\x1b\x1b"
       "f",
       "#27 | alt 33"},
      {"Esc, a mouse press", "\x1b\x1b[<0;5;2M", "#27 | mouse 2,5 b1"},
      {"Esc, Esc", "\x1b\x1b", "#27 | #27"},
      {"three Escs", "\x1b\x1b\x1b", "#27 | #27 | #27"},
  });
}

// The terminal never reported the release (the button went up outside the window): the next
// key counts as that release, where the pointer was last seen.
TEST(TerminalDecoderTest, AKeyWhileAButtonIsDownIsTheLostRelease) {
  // The made-up release has to come before the key, with the last reported position: after the
  // drag that is row 3, column 9, not where the press was. An Esc settled by the timeout triggers
  // it as well. Once a real release has arrived, no second one is added.
  ExpectRows({
      {"press, key", "\x1b[<0;7;1Mx", "mouse 1,7 b1 | mouse 1,7 b0 | 'x'"},
      {"drag, Esc", "\x1b[<0;7;1M\x1b[<32;9;3M\x1b",
       "mouse 1,7 b1 | mouse 3,9 b1 | mouse 3,9 b0 | #27"},
      {"released, key", "\x1b[<0;7;1M\x1b[<0;7;1mx", "mouse 1,7 b1 | mouse 1,7 b0 | 'x'"},
  });
}

// A character arrives over several `Add` calls and ends as one code page byte, so C2h A3h gives
// the single keystroke 156. Characters without a key give no event at all, not a placeholder.
TEST(TerminalDecoderTest, Utf8TextBecomesCodePage437AndTheRestIsDropped) {
  EXPECT_EQ(Decode("\xC2\xA3"), "#156");          // £
  EXPECT_EQ(Decode("\xC2\xBD"), "#171");          // ½
  EXPECT_EQ(Decode("\xE2\x96\x91"), "#176");      // ░
  EXPECT_EQ(Decode("\xE2\x82\xAC"), "");          // € is not in the code page
  EXPECT_EQ(Decode("\xF0\x9F\x98\x80x"), "'x'");  // nor is an emoji
  EXPECT_EQ(Decode("\xE2\x86\x90"), "");          // ← is the glyph of Esc, not a key
  EXPECT_EQ(Decode("\xC3x"), "'x'");              // a broken character goes, the next byte stays
  // 80h can only continue a character and FFh never occurs in UTF-8, so neither starts anything.
  EXPECT_EQ(Decode("\x80\xFF"), "");
}

// Drives the decoder directly, because `Decode` always lets the whole wait pass and can't show
// what happens just before its end.
TEST(TerminalDecoderTest, LoneEscWaitsForTheRestOfASequenceUpToItsTimeout) {
  InputDecoder decoder;
  EXPECT_EQ(decoder.Add(0x1B), DecodeResult::Incomplete);
  EXPECT_EQ(decoder.Timeout(InputDecoder::kEscapeWaitMs - 1), DecodeResult::Incomplete);
  EXPECT_TRUE(decoder.Events.empty());
  EXPECT_EQ(decoder.Add('['), DecodeResult::Incomplete);  // still in time: a sequence
  EXPECT_EQ(decoder.Add('A'), DecodeResult::Accepted);
  ASSERT_EQ(decoder.Events.size(), 1u);
  EXPECT_EQ(Describe(decoder.Events[0]), "72");

  // Events pile up until the caller clears them, so the arrow key would otherwise still be at
  // index 0.
  decoder.Events.clear();
  decoder.Add(0x1B);
  EXPECT_EQ(decoder.Timeout(InputDecoder::kEscapeWaitMs), DecodeResult::Accepted);
  ASSERT_EQ(decoder.Events.size(), 1u);
  EXPECT_EQ(Describe(decoder.Events[0]), "#27");
  EXPECT_FALSE(decoder.Pending());
}

// A report is button;column;row, with a final `M` for a press and `m` for a release. Buttons 0, 1
// and 2 become the bits 1, 4 and 2, since the driver counts the right button before the middle
// one. Shift adds 4 to the number and motion adds 32, so 32 is still the left button.
TEST(TerminalDecoderTest, SgrMouseReportsBecomeCellsAndDriverButtons) {
  ExpectRows({
      {"left press, release", "\x1b[<0;10;5M\x1b[<0;10;5m", "mouse 5,10 b1 | mouse 5,10 b0"},
      {"right press", "\x1b[<2;80;25M", "mouse 25,80 b2"},
      {"middle press", "\x1b[<1;1;1M", "mouse 1,1 b4"},
      {"drag with left held", "\x1b[<0;3;4M\x1b[<32;4;4M", "mouse 4,3 b1 | mouse 4,4 b1"},
      {"outside 80 x 25 is clamped", "\x1b[<0;200;90M", "mouse 25,80 b1"},
      {"wheel is no PC button", "\x1b[<64;3;3M", ""},
      {"shift+click keeps the button", "\x1b[<4;2;2M", "mouse 2,2 b1"},
  });
}

// After a colon the modifier field carries the event type: 1 press, 2 repeat, 3 release. A
// character is taken from the text field if there is one, else from the shifted key, else worked
// out from Shift, and all three rows must give 'A'. Ctrl+c is 99 - 96 = 3.
TEST(TerminalDecoderTest, KittyProtocolReportsAltByItselfAndKeysByCode) {
  ExpectRows({
      {"answer to the query", "\x1b[?31u", "kitty"},
      {"left Alt down, up", "\x1b[57443u\x1b[57443;3:3u", "alt-down | alt-up"},
      {"right Alt down", "\x1b[57449;3:1u", "alt-down"},
      {"Alt repeat is nothing", "\x1b[57443;3:2u", ""},
      {"Alt+f while Alt is down", "\x1b[102;3u", "alt 33"},
      {"a key going up is nothing", "\x1b[97;1:3u", ""},
      {"a with its text", "\x1b[97;1;97u", "'a'"},
      {"Shift+a with its text", "\x1b[97;2;65u", "'A'"},
      {"Shift+a with the shifted key", "\x1b[97:65;2u", "'A'"},
      {"Shift+a with neither", "\x1b[97;2u", "'A'"},
      {"Enter, Esc, Tab, Backspace", "\x1b[13u\x1b[27u\x1b[9u\x1b[127u", "#13 | #27 | #9 | #8"},
      {"Ctrl+c", "\x1b[99;5u", "#3"},
      {"Shift+Tab", "\x1b[9;2u", "15"},
      {"F1 with event type", "\x1b[1;1:1P", "59"},
      {"Up going up is nothing", "\x1b[1;1:3A", ""},
      {"Shift key alone is nothing", "\x1b[57441;2u", ""},
      {"keypad Left", "\x1b[57417u", "75"},
      {"keypad 5 as text", "\x1b[57404;129;53u", "'5'"},
  });
}

// The trailing x shows that an answer is consumed to its last byte and nothing leaks into the
// typed text. `\x1b[1;2R` could mean either row 1, column 2 or Shift+F3, and the key wins: 84 + 2
// = 86.
TEST(TerminalDecoderTest, AnswersToQueriesAreEventsOfTheirOwn) {
  ExpectRows({
      {"device attributes", "\x1b[?62;22cx", "attributes | 'x'"},
      {"cursor report", "\x1b[12;40Rx", "cursor 12,40 | 'x'"},
      {"Shift+F3, not a report of row 1", "\x1b[1;2R", "86"},
  });
}

// Behind tmux or screen xterm's Alt sets the eighth bit: "æ" is Alt+F, as UTF-8 or as the
// byte itself where the locale has eight bits.
TEST(TerminalDecoderTest, ALetterOrDigitWithTheEighthBitIsAltWithIt) {
  // æ is E6h, which is 66h, the letter f, plus 80h. ½ is BDh, or 3Dh plus 80h, and 3Dh is the
  // equals sign, so it stays a character.
  ExpectRows({
      {"æ is Alt+F", "\xC3\xA6", "alt 33"},
      {"Æ is Alt+F too", "\xC3\x86", "alt 33"},
      {"è is Alt+H", "\xC3\xA8", "alt 35"},
      {"± is Alt+1", "\xC2\xB1", "alt 120"},
      {"½ is no letter: a character", "\xC2\xBD", "#171"},
  });
  InputDecoder decoder;
  decoder.EightBit = true;
  // C3h followed by AAh would be a single character in UTF-8. Here C3h is 43h plus 80h, so Alt+C,
  // and AAh is no letter or digit with the bit set, so it becomes character 166.
  for (std::uint8_t byte : {0xE6, 0xE8, 0xB0, 0xC3, 0xAA}) decoder.Add(byte);
  std::vector<std::string> seen;
  for (const InputEvent& event : decoder.Events) seen.push_back(Describe(event));
  EXPECT_EQ(seen, (std::vector<std::string>{"alt 33", "alt 35", "alt 129", "alt 46", "#166"}))
      << "in an 8-bit locale each byte is a character of its own";
}

// Esc acts at once; a digit or letter within a second after it is an F-key or Alt with it,
// for terminals that keep F10 and Alt for their own menus.
TEST(TerminalDecoderTest, EscThenADigitOrLetterWithinASecondIsAnFKeyOrAlt) {
  struct Case {
    const char* Name;
    int QuietMs;  // between the lone Esc and the next byte
    char Next;
    std::vector<std::string> Expected;
  };
  // Escape has already been delivered in every case, so it stays first in the result and the
  // second key is added to it. 999 and 1000 ms mark the two sides of the limit.
  const std::vector<Case> cases = {
      {"Esc 1 is F1", 200, '1', {"#27", "59"}},
      {"Esc 9 is F9", 200, '9', {"#27", "67"}},
      {"Esc 0 is F10", 999, '0', {"#27", "68"}},
      {"Esc f is Alt+F", 500, 'f', {"#27", "alt 33"}},
      {"Esc X is Alt+X", 500, 'X', {"#27", "alt 45"}},
      {"Esc then 0 after a second is 0", 1000, '0', {"#27", "'0'"}},
      {"Esc then Enter is Enter", 200, '\r', {"#27", "#13"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    InputDecoder decoder;
    decoder.Add(0x1B);
    EXPECT_EQ(decoder.Timeout(InputDecoder::kEscapeWaitMs), DecodeResult::Accepted)
        << "a lone Esc waits no longer than before";
    EXPECT_TRUE(decoder.EscapeLingers());
    // The quiet time is passed in as a number, so the test needs no clock and never sleeps.
    decoder.Timeout(c.QuietMs);
    decoder.Add(static_cast<std::uint8_t>(c.Next));
    std::vector<std::string> seen;
    for (const InputEvent& event : decoder.Events) seen.push_back(Describe(event));
    EXPECT_EQ(seen, c.Expected);
    // The next key ends the state whatever it was, even Enter, which has no meaning after Esc.
    EXPECT_FALSE(decoder.EscapeLingers());
  }
  // Only the very next key: Esc, x, 1 is Alt+X and then the digit.
  EXPECT_EQ(Decode("\x1b"
                   "x1"),
            "alt 45 | '1'");
}

// The x after most of the sequences shows where normal decoding resumes: any byte left over from a
// sequence would appear as typed text before it.
TEST(TerminalDecoderTest, UnknownSequencesAreDroppedWhole) {
  // An X10 mouse report has three more bytes after its `M`, here a space and two exclamation
  // marks, and they must be swallowed too. The overlong sequence is still followed to its final
  // `~`, or its digits would be typed. An Esc in the middle abandons the old sequence and starts a
  // new one.
  ExpectRows({
      {"unknown final", "\x1b[5zx", "'x'"},
      {"unknown tilde number", "\x1b[99~x", "'x'"},
      {"focus report", "\x1b[Ix", "'x'"},
      {"X10 mouse report", "\x1b[M !!x", "'x'"},
      {"unknown SS3", "\x1bOzx", "'x'"},
      {"sequence cut by Esc", "\x1b[1;\x1b[A", "72"},
      {"overlong sequence", "\x1b[" + std::string(200, '1') + "~x", "'x'"},
      {"cut off at the timeout", "\x1b[1;5", ""},
  });
}

}  // namespace
}  // namespace kx::platform
