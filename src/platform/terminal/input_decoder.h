#pragma once
// Turns the bytes a terminal sends into the events of a PC keyboard and mouse. Fed one byte at
// a time and told how long the input has been quiet; it reads no clock and no file.
//
// Dialects of one key fold into one form: xterm (CSI 1;5A, SS3 P), VT220 (CSI 11~), rxvt
// (CSI 2$, SS3 a), the Linux console (CSI [A), tmux, ESC-prefixed Alt, SGR mouse reports and
// the kitty keyboard protocol. A sequence it does not know is dropped whole.
//
// The program reads no text, so a letter or digit with the eighth bit set (xterm's Alt behind
// a multiplexer, as UTF-8 or as the raw byte of an 8-bit locale) is Alt with that key. Esc
// followed within a second by a digit is that F-key (0 is F10), by a letter Alt with it: the
// way in where the terminal keeps F-keys and Alt for its own menus. The lone Esc itself still
// counts after the short wait.

#include <cstdint>
#include <string>
#include <vector>

namespace kx::inline platform {

struct InputEvent {
  enum class Kind {
    Key,              // Keystroke as the BIOS gives it
    AltKey,           // Keystroke of a key typed with Alt that the terminal sent without Alt itself
    AltPress,         // kitty: Alt went down
    AltRelease,       // kitty: Alt went up
    Mouse,            // the pointer's cell and the driver's button bits (1 left, 2 right, 4 middle)
    KittyAnswer,      // the terminal answered the kitty keyboard query
    CursorReport,     // the terminal said where its cursor is (Row, Column)
    DeviceAttributes  // the terminal answered the device attributes request
  };
  Kind What = Kind::Key;
  std::string Keystroke;
  int Row = 1, Column = 1, Buttons = 0;
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

enum class DecodeResult { Incomplete, Accepted, Dropped };

class InputDecoder {
 public:
  // How long a lone Esc waits for the rest of a sequence.
  static constexpr int kEscapeWaitMs = 30;
  // Longer sequences are no key of ours.
  static constexpr std::size_t kMaxSequence = 64;
  // How long after a lone Esc a digit or a letter still makes it an F-key or Alt.
  static constexpr int kEscapeFollowMs = 1000;

  // The locale is not UTF-8: a byte above 7Fh is a character of its own.
  bool EightBit = false;

  // Accepted: one or more events were added; Dropped: the bytes so far meant nothing.
  DecodeResult Add(std::uint8_t byte);
  // The input has been quiet for idleMs since the last byte: resolves a waiting Esc, and
  // ends the time in which a lone Esc still prefixes the next digit or letter.
  DecodeResult Timeout(int idleMs);
  bool Pending() const { return State != Phase::Ground; }
  // A lone Esc was given and may still prefix a digit or a letter.
  bool EscapeLingers() const { return Lingering; }

  // Events decoded so far, oldest first; the caller takes them.
  std::vector<InputEvent> Events;

 private:
  enum class Phase { Ground, Escape, Csi, Ss3, LinuxFunction, Utf8, Discard, SkipBytes };
  DecodeResult Ground(std::uint8_t byte);
  DecodeResult AfterEscape(std::uint8_t byte);
  DecodeResult InCsi(std::uint8_t byte);
  DecodeResult InSs3(std::uint8_t byte);
  DecodeResult InUtf8(std::uint8_t byte);
  DecodeResult Finish(bool accepted);
  DecodeResult EmitKey(std::string keystroke, bool alt);
  DecodeResult EmitChar(std::uint32_t codePoint, bool alt);
  DecodeResult FinishCsi(std::uint8_t final);
  DecodeResult FinishMouse(std::uint8_t final);
  DecodeResult FinishKitty();

  Phase State = Phase::Ground;
  bool AltPrefix = false;  // an Esc came before this character
  bool Lingering = false;  // see EscapeLingers
  std::string Sequence;    // parameter and intermediate bytes of the CSI or SS3
  std::uint32_t CodePoint = 0;
  int Utf8Left = 0;
  int MouseButtons = 0;               // held, as the driver counts them
  int MouseRow = 1, MouseColumn = 1;  // where the last report put the pointer
};

}  // namespace kx::inline platform
