#include "platform/terminal/input_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/cp437.h"

namespace kx::inline platform {

namespace {

// Modifier bits as xterm and kitty count them (the parameter is one more than these).
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8 | 32;

enum class Key {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Insert,
  Delete
};

// BIOS scan codes of each key: alone, with Shift, with Ctrl, with Alt.
struct ScanCodes {
  std::uint8_t Plain, Shift, Ctrl, Alt;
};
constexpr std::array<ScanCodes, 22> kScanCodes = {{
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {72, 72, 141, 152}, {80, 80, 145, 160}, {75, 75, 115, 155},   {77, 77, 116, 157},
    {71, 71, 119, 151}, {79, 79, 117, 159}, {73, 73, 132, 153},   {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163},
}};
static_assert(kScanCodes.size() == static_cast<std::size_t>(Key::Delete) + 1,
              "one row of scan codes for each key, in the order of Key");
// The tilde numbers and the Linux console's letters count the function keys from F1.
static_assert(static_cast<int>(Key::F1) == 11 - 11 && static_cast<int>(Key::F5) == 15 - 11 &&
                  static_cast<int>(Key::F6) == 17 - 12 && static_cast<int>(Key::F10) == 21 - 12 &&
                  static_cast<int>(Key::F11) == 23 - 13 && static_cast<int>(Key::F12) == 24 - 13,
              "ESC [ n ~ numbers map onto Key by subtraction");
static_assert(static_cast<int>(Key::F5) == 'E' - 'A', "ESC [ [ A to E are F1 to F5");

// rxvt's arrows with Ctrl (ESC O) or Shift (ESC [) end in the letters a to d.
constexpr std::array<Key, 4> kRxvtArrows = {Key::Up, Key::Down, Key::Right, Key::Left};

std::string Extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

std::string KeyText(Key key, int mods) {
  const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(key)];
  if (mods & (kModAlt | kModMeta)) return Extended(codes.Alt);
  if (mods & kModCtrl) return Extended(codes.Ctrl);
  if (mods & kModShift) return Extended(codes.Shift);
  return Extended(codes.Plain);
}

// The scan code a key gives with Alt held, by the character it types (US layout).
std::optional<int> AltScan(std::uint32_t c) {
  static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr int kRowStart[] = {16, 30, 44};
  static constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?";
  static constexpr std::string_view kUnshifted = "1234567890-=[];'`\\,./";
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  if (const auto at = kShifted.find(static_cast<char>(c)); at != std::string_view::npos)
    c = static_cast<unsigned char>(kUnshifted[at]);
  for (int row = 0; row < 3; ++row)
    if (const auto at = kRows[row].find(static_cast<char>(c)); at != std::string_view::npos)
      return kRowStart[row] + static_cast<int>(at);
  if (c >= '1' && c <= '9') return 120 + static_cast<int>(c - '1');
  static constexpr std::string_view kOthers = "0-=[];'`\\,./";
  static constexpr std::array<int, 12> kOtherScans = {129, 130, 131, 26, 27, 39,
                                                      40,  41,  43,  51, 52, 53};
  if (const auto at = kOthers.find(static_cast<char>(c)); at != std::string_view::npos)
    return kOtherScans[at];
  return std::nullopt;
}

// Parameters of a CSI sequence: fields split by ';', sub-fields by ':'; empty reads as 0.
struct Params {
  char Private = 0;  // '<', '?', '>' or '=' before the digits
  std::vector<std::vector<int>> Fields;
  int Get(std::size_t field, std::size_t sub = 0, int fallback = 0) const {
    if (field >= Fields.size() || sub >= Fields[field].size()) return fallback;
    return Fields[field][sub];
  }
};

std::optional<Params> ParseParams(std::string_view text) {
  Params params;
  if (!text.empty() && text.front() >= '<' && text.front() <= '?') {
    params.Private = text.front();
    text.remove_prefix(1);
  }
  params.Fields.emplace_back(1, 0);
  for (char c : text) {
    if (c == ';') {
      params.Fields.emplace_back(1, 0);
    } else if (c == ':') {
      params.Fields.back().push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& value = params.Fields.back().back();
      value = std::min(value * 10 + (c - '0'), 9999999);
    } else {
      return std::nullopt;  // intermediates or a second private marker: not ours
    }
  }
  return params;
}

// Modifier bits from a "1 + bits" parameter (0 or absent: none); caps and num lock ignored.
int Modifiers(int parameter) { return parameter > 1 ? (parameter - 1) & 63 : 0; }

std::optional<Key> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return Key::Home;
    case 2:
      return Key::Insert;
    case 3:
      return Key::Delete;
    case 4:
    case 8:
      return Key::End;
    case 5:
      return Key::PgUp;
    case 6:
      return Key::PgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<Key>(number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<Key>(number - 12);
    case 23:
    case 24:
      return static_cast<Key>(number - 13);
    default:
      return std::nullopt;
  }
}

// rxvt and the Linux console send Shift+F3 to Shift+F10 as the numbers of F13 to F20.
std::optional<Key> ShiftedTildeKey(int number) {
  static constexpr std::array<int, 8> kNumbers = {25, 26, 28, 29, 31, 32, 33, 34};
  const auto* at = std::find(kNumbers.begin(), kNumbers.end(), number);
  if (at == kNumbers.end()) return std::nullopt;
  return static_cast<Key>(static_cast<int>(Key::F3) + (at - kNumbers.begin()));
}

std::optional<Key> LetterKey(std::uint8_t final) {
  switch (final) {
    case 'A':
      return Key::Up;
    case 'B':
      return Key::Down;
    case 'C':
      return Key::Right;
    case 'D':
      return Key::Left;
    case 'H':
      return Key::Home;
    case 'F':
      return Key::End;
    case 'P':
      return Key::F1;
    case 'Q':
      return Key::F2;
    case 'R':
      return Key::F3;
    case 'S':
      return Key::F4;
    default:
      return std::nullopt;
  }
}

// kitty's numbers for the keys of the keypad and the modifiers themselves.
constexpr int kKittyLeftAlt = 57443, kKittyRightAlt = 57449;
constexpr int kKittyFirstPrivate = 57344, kKittyLastPrivate = 63743;

std::optional<Key> KittyKeypadKey(int code) {
  static constexpr std::array<Key, 10> kKeys = {Key::Left,   Key::Right, Key::Up,   Key::Down,
                                                Key::PgUp,   Key::PgDn,  Key::Home, Key::End,
                                                Key::Insert, Key::Delete};
  if (code < 57417 || code > 57426) return std::nullopt;
  return kKeys[static_cast<std::size_t>(code - 57417)];
}

std::optional<std::uint32_t> KittyKeypadChar(int code) {
  static constexpr std::string_view kChars = "0123456789./*-+\r=";
  if (code < 57399 || code > 57415) return std::nullopt;
  return static_cast<unsigned char>(kChars[static_cast<std::size_t>(code - 57399)]);
}

bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

DecodeResult InputDecoder::Add(std::uint8_t byte) {
  switch (State) {
    case Phase::Ground:
      return Ground(byte);
    case Phase::Escape:
      return AfterEscape(byte);
    case Phase::Csi:
      return InCsi(byte);
    case Phase::Ss3:
      return InSs3(byte);
    case Phase::LinuxFunction:
      if (byte >= 'A' && byte <= 'E')
        return EmitKey(KeyText(static_cast<Key>(byte - 'A'), 0), false);
      return Finish(false);
    case Phase::Utf8:
      return InUtf8(byte);
    case Phase::Discard:  // an overlong sequence, up to its final byte
      if (byte < 0x20) {
        Finish(false);
        return Add(byte);
      }
      return IsFinalByte(byte) ? Finish(false) : DecodeResult::Incomplete;
    case Phase::SkipBytes:
      return --Utf8Left == 0 ? Finish(false) : DecodeResult::Incomplete;
  }
  return Finish(false);
}

DecodeResult InputDecoder::Ground(std::uint8_t byte) {
  AltPrefix = false;
  if (std::exchange(Lingering, false)) {
    if (byte >= '1' && byte <= '9')
      return EmitKey(KeyText(static_cast<Key>(static_cast<int>(Key::F1) + (byte - '1')), 0), false);
    if (byte == '0') return EmitKey(KeyText(Key::F10, 0), false);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) return EmitChar(byte, true);
  }
  if (byte == 0x1B) {
    State = Phase::Escape;
    return DecodeResult::Incomplete;
  }
  if (byte == 0) return EmitKey(Extended(3), false);  // Ctrl+@, as the BIOS gives Ctrl+2
  if (byte == 0x7F) return EmitKey("\b", false);      // the Backspace key of most terminals
  if (byte < 0x80) return EmitKey(std::string(1, static_cast<char>(byte)), false);
  if (EightBit) return EmitChar(byte, false);
  return InUtf8(byte);
}

DecodeResult InputDecoder::AfterEscape(std::uint8_t byte) {
  Sequence.clear();
  switch (byte) {
    case '[':
      State = Phase::Csi;
      return DecodeResult::Incomplete;
    case 'O':
      State = Phase::Ss3;
      return DecodeResult::Incomplete;
    case 0x1B:
      // A lone Esc that a terminal held back comes glued to the next key: it is Escape, and
      // the second Esc starts that key.
      EmitKey("\x1b", false);
      State = Phase::Escape;
      return DecodeResult::Incomplete;
    case 0x7F:
    case '\b':
      return EmitKey(Extended(14), true);
    case '\r':
      return EmitKey(Extended(28), true);
    case '\t':
      return EmitKey(Extended(165), true);
    default:
      break;
  }
  AltPrefix = true;
  if (byte >= 0x80) {
    State = Phase::Ground;
    return EightBit ? EmitChar(byte, true) : InUtf8(byte);
  }
  return EmitChar(byte, true);
}

DecodeResult InputDecoder::InCsi(std::uint8_t byte) {
  if (Sequence.empty() && byte == '[') {
    State = Phase::LinuxFunction;
    return DecodeResult::Incomplete;
  }
  if (byte < 0x20 || byte >= 0x7F) {
    Finish(false);  // a cut sequence goes; the byte that cut it counts
    return byte >= 0x7F ? DecodeResult::Dropped : Add(byte);
  }
  if (Sequence.size() >= kMaxSequence) {
    State = Phase::Discard;
    return IsFinalByte(byte) ? Finish(false) : DecodeResult::Incomplete;
  }
  // rxvt ends Shift+key with '$', which the grammar counts as an intermediate.
  const bool rxvtShift =
      byte == '$' && !Sequence.empty() &&
      std::all_of(Sequence.begin(), Sequence.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (IsFinalByte(byte) || rxvtShift) return FinishCsi(byte);
  Sequence += static_cast<char>(byte);
  return DecodeResult::Incomplete;
}

DecodeResult InputDecoder::InSs3(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9' && Sequence.size() < 3) {
    Sequence += static_cast<char>(byte);  // old xterm: ESC O 5 P
    return DecodeResult::Incomplete;
  }
  const int mods = Modifiers(Sequence.empty() ? 0 : std::stoi(Sequence));
  const bool alt = (mods & (kModAlt | kModMeta)) != 0;
  if (const auto key = LetterKey(byte)) return EmitKey(KeyText(*key, mods), alt);
  if (byte >= 'a' && byte <= 'd')  // rxvt: Ctrl and an arrow
    return EmitKey(KeyText(kRxvtArrows[byte - 'a'], kModCtrl | mods), alt);
  if (byte == 'M') return EmitKey("\r", alt);  // keypad Enter
  if (byte >= 'p' && byte <= 'y') return EmitChar('0' + (byte - 'p'), alt);
  static constexpr std::string_view kKeypad = "j*k+m-n.o/";
  for (std::size_t i = 0; i < kKeypad.size(); i += 2)
    if (byte == kKeypad[i]) return EmitChar(static_cast<unsigned char>(kKeypad[i + 1]), alt);
  return Finish(false);
}

DecodeResult InputDecoder::InUtf8(std::uint8_t byte) {
  if (State != Phase::Utf8) {
    if (byte >= 0xC2 && byte <= 0xDF) {
      Utf8Left = 1, CodePoint = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      Utf8Left = 2, CodePoint = byte & 0x0F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      Utf8Left = 3, CodePoint = byte & 0x07;
    } else {
      return Finish(false);
    }
    State = Phase::Utf8;
    return DecodeResult::Incomplete;
  }
  if ((byte & 0xC0) != 0x80) {
    Finish(false);
    return Add(byte);  // a new start: the broken character goes, this byte counts
  }
  CodePoint = (CodePoint << 6) | (byte & 0x3F);
  if (--Utf8Left > 0) return DecodeResult::Incomplete;
  return EmitChar(CodePoint, AltPrefix);
}

DecodeResult InputDecoder::Timeout(int idleMs) {
  if (Lingering && idleMs >= kEscapeFollowMs) Lingering = false;
  if (!Pending() || idleMs < kEscapeWaitMs) return DecodeResult::Incomplete;
  if (State == Phase::Escape) {
    EmitKey("\x1b", false);
    Lingering = true;
    return DecodeResult::Accepted;
  }
  // Alt+[ and Alt+O look like the start of a sequence until nothing follows.
  if (State == Phase::Csi && Sequence.empty()) return EmitKey(Extended(26), true);
  if (State == Phase::Ss3 && Sequence.empty()) return EmitKey(Extended(24), true);
  return Finish(false);
}

DecodeResult InputDecoder::Finish(bool accepted) {
  State = Phase::Ground;
  AltPrefix = false;
  Sequence.clear();
  return accepted ? DecodeResult::Accepted : DecodeResult::Dropped;
}

DecodeResult InputDecoder::EmitKey(std::string keystroke, bool alt) {
  // A key while a button is still down: the terminal lost the release (the button went up
  // outside the window), and this is where it must have happened.
  if (MouseButtons != 0) {
    MouseButtons = 0;
    Events.push_back(InputEvent{InputEvent::Kind::Mouse, "", MouseRow, MouseColumn, 0});
  }
  InputEvent event;
  event.What = alt ? InputEvent::Kind::AltKey : InputEvent::Kind::Key;
  event.Keystroke = std::move(keystroke);
  Events.push_back(std::move(event));
  return Finish(true);
}

DecodeResult InputDecoder::EmitChar(std::uint32_t codePoint, bool alt) {
  // xterm's Alt sets the eighth bit where no one asked it for Esc (inside tmux or screen).
  if (const std::uint32_t low = codePoint & 0x7F;
      !alt && codePoint >= 0x80 && codePoint <= 0xFF &&
      ((low >= '0' && low <= '9') || (low >= 'a' && low <= 'z') || (low >= 'A' && low <= 'Z')))
    return EmitChar(low, true);
  if (alt) {
    const auto scan = AltScan(codePoint);
    if (codePoint == ' ') return EmitKey(" ", true);
    return scan ? EmitKey(Extended(*scan), true) : Finish(false);
  }
  if (codePoint < 0x80) return EmitKey(std::string(1, static_cast<char>(codePoint)), false);
  // Only the printable half: a glyph of a control code (U+2190 is code 27) is no key.
  const int code = UnicodeToCp437(static_cast<char32_t>(codePoint));
  if (code < 0x80) return Finish(false);
  return EmitKey(std::string(1, static_cast<char>(code)), false);
}

DecodeResult InputDecoder::FinishCsi(std::uint8_t final) {
  const auto params = ParseParams(Sequence);
  if (!params) return Finish(false);
  if (params->Private == '<' && (final == 'M' || final == 'm')) return FinishMouse(final);
  if (params->Private == '?' && final == 'u') {
    Events.push_back(InputEvent{InputEvent::Kind::KittyAnswer, "", 1, 1, 0});
    return Finish(true);
  }
  if (params->Private == '?' && final == 'c') {
    Events.push_back(InputEvent{InputEvent::Kind::DeviceAttributes, "", 1, 1, 0});
    return Finish(true);
  }
  if (params->Private) return Finish(false);
  if (final == 'u') return FinishKitty();
  if (final == 'M' && Sequence.empty()) {  // X10 mouse report: three raw bytes follow
    State = Phase::SkipBytes;
    Utf8Left = 3;
    return DecodeResult::Incomplete;
  }
  if (params->Get(1, 1) == 3) return Finish(false);  // kitty: a key going up
  int mods = Modifiers(params->Get(1));
  if (final == '^') mods |= kModCtrl;
  if (final == '$') mods |= kModShift;
  if (final == '@') mods |= kModCtrl | kModShift;
  const bool alt = (mods & (kModAlt | kModMeta)) != 0;
  const bool tildeLike = final == '~' || final == '^' || final == '$' || final == '@';
  if (tildeLike) {
    const int number = params->Get(0);
    if (const auto key = TildeKey(number)) return EmitKey(KeyText(*key, mods), alt);
    if (const auto key = ShiftedTildeKey(number))
      return EmitKey(KeyText(*key, mods | kModShift), alt);
    return Finish(false);
  }
  if (final == 'Z') return EmitKey(alt ? Extended(165) : Extended(15), alt);  // Shift+Tab
  if (final >= 'a' && final <= 'd' && Sequence.empty())  // rxvt: Shift and an arrow
    return EmitKey(KeyText(kRxvtArrows[final - 'a'], kModShift | mods), alt);
  // CSI R with two numbers is a cursor report, not F3 (whose first number is 1).
  if (final == 'R' && params->Fields.size() == 2 && params->Get(0) != 1) {
    Events.push_back(
        InputEvent{InputEvent::Kind::CursorReport, "", params->Get(0), params->Get(1), 0});
    return Finish(true);
  }
  if (final == 'R' && params->Fields.size() > 1 && params->Get(0) != 1) return Finish(false);
  if (params->Fields.size() > 2 || params->Get(0) > 1) return Finish(false);
  if (const auto key = LetterKey(final)) return EmitKey(KeyText(*key, mods), alt);
  return Finish(false);
}

DecodeResult InputDecoder::FinishMouse(std::uint8_t final) {
  const auto params = ParseParams(Sequence);
  if (params->Fields.size() != 3) return Finish(false);
  const int code = params->Get(0);
  if (code & (64 | 128)) return Finish(false);  // the wheel and extra buttons: no PC button
  static constexpr int kDriverBit[] = {1, 4, 2, 0};
  const int button = code & 3;
  if (final == 'm') {
    MouseButtons &= ~kDriverBit[button];
  } else if ((code & 32) == 0) {
    MouseButtons |= kDriverBit[button];
  } else if (button == 3) {
    MouseButtons = 0;  // motion with nothing held
  }
  InputEvent event;
  event.What = InputEvent::Kind::Mouse;
  event.Column = MouseColumn = std::clamp(params->Get(1), 1, 80);
  event.Row = MouseRow = std::clamp(params->Get(2), 1, 25);
  event.Buttons = MouseButtons;
  Events.push_back(event);
  return Finish(true);
}

DecodeResult InputDecoder::FinishKitty() {
  const auto params = ParseParams(Sequence);
  const int code = params->Get(0);
  const int mods = Modifiers(params->Get(1));
  const int eventType = params->Get(1, 1, 1);
  if (code == kKittyLeftAlt || code == kKittyRightAlt) {
    if (eventType == 2) return Finish(false);
    const auto kind = eventType == 3 ? InputEvent::Kind::AltRelease : InputEvent::Kind::AltPress;
    Events.push_back(InputEvent{kind, "", 1, 1, 0});
    return Finish(true);
  }
  if (eventType == 3) return Finish(false);
  const bool alt = (mods & (kModAlt | kModMeta)) != 0;
  const bool ctrl = (mods & kModCtrl) != 0;
  const bool shift = (mods & kModShift) != 0;
  if (const auto key = KittyKeypadKey(code)) return EmitKey(KeyText(*key, mods), alt);
  std::uint32_t c = static_cast<std::uint32_t>(code);
  if (const auto keypad = KittyKeypadChar(code))
    c = *keypad;
  else if (code >= kKittyFirstPrivate && code <= kKittyLastPrivate)
    return Finish(false);
  switch (c) {
    case 27:
      return EmitKey(alt ? Extended(1) : "\x1b", alt);
    case 13:
      return EmitKey(alt ? Extended(28) : ctrl ? "\n" : "\r", alt);
    case 9:
      return EmitKey(alt ? Extended(165) : shift ? Extended(15) : "\t", alt);
    case 127:
    case 8:
      return EmitKey(alt ? Extended(14) : ctrl ? "\x7f" : "\b", alt);
    default:
      break;
  }
  if (c < 0x20 || c > 0x10FFFF) return Finish(false);
  if (alt) return EmitChar(c, true);
  if (ctrl) {
    if (c >= 'a' && c <= 'z') return EmitKey(std::string(1, static_cast<char>(c - 'a' + 1)), false);
    if (c >= '[' && c <= ']') return EmitKey(std::string(1, static_cast<char>(c - '@')), false);
    return Finish(false);
  }
  // The text the key typed, when the terminal says it; else its shifted form.
  if (params->Get(2) >= 0x20) return EmitChar(static_cast<std::uint32_t>(params->Get(2)), false);
  if (shift && params->Get(0, 1) >= 0x20)
    return EmitChar(static_cast<std::uint32_t>(params->Get(0, 1)), false);
  if (shift && c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return EmitChar(c, false);
}

}  // namespace kx::inline platform
