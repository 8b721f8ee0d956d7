#pragma once
// A keystroke as the program above the machine sees it. The machine gives the BIOS text ("",
// one byte, or 0 and a scan code); from here up a key is this one value, compared by name.

#include <cstdint>
#include <string>
#include <string_view>

namespace kx::inline toolkit {

class Key {
 public:
  constexpr Key() = default;  // no key
  static constexpr Key Character(char c) { return Key(Form::Character, c); }
  static constexpr Key Extended(std::uint8_t scanCode) {
    return Key(Form::Extended, static_cast<char>(scanCode));
  }
  // The key of a BIOS keystroke text: a one-byte keystroke is its character, one that begins
  // with 0 is the extended key of the byte after it.
  static constexpr Key Of(std::string_view keystroke) {
    if (keystroke.empty()) return {};
    if (keystroke.size() >= 2 && keystroke[0] == '\0')
      return Extended(static_cast<std::uint8_t>(keystroke[1]));
    return Character(keystroke[0]);
  }

  constexpr bool IsNone() const { return Kind == Form::None; }
  constexpr bool IsCharacter() const { return Kind == Form::Character; }
  constexpr bool IsExtended() const { return Kind == Form::Extended; }
  // The character, or the scan code of an extended key: the keystroke's last byte.
  constexpr std::uint8_t Byte() const { return static_cast<std::uint8_t>(Value); }
  // The program's code of the key: the character code, minus the scan code, 0 for none.
  constexpr std::int16_t Code() const {
    if (Kind == Form::Extended) return static_cast<std::int16_t>(-Byte());
    return static_cast<std::int16_t>(Byte());
  }
  friend constexpr bool operator==(Key, Key) = default;

 private:
  enum class Form : std::uint8_t { None, Character, Extended };
  constexpr Key(Form kind, char value) : Kind(kind), Value(value) {}
  Form Kind = Form::None;
  char Value = 0;
};

namespace keys {
inline constexpr Key kEnter = Key::Character('\r');
inline constexpr Key kEscape = Key::Character('\x1B');
inline constexpr Key kSpace = Key::Character(' ');
inline constexpr Key kUp = Key::Extended(72);
inline constexpr Key kDown = Key::Extended(80);
inline constexpr Key kLeft = Key::Extended(75);
inline constexpr Key kRight = Key::Extended(77);
inline constexpr Key kPageUp = Key::Extended(73);
inline constexpr Key kPageDown = Key::Extended(81);
// F1 to F10 by number.
constexpr Key FunctionKey(int number) {
  return Key::Extended(static_cast<std::uint8_t>(58 + number));
}
}  // namespace keys

// The keystroke waiting, without waiting: no key when none is.
Key ReadKey();

}  // namespace kx::inline toolkit
