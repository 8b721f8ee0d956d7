#pragma once
// Code page 437: the character set of the PC's text screen. Program texts are CP437 bytes;
// literals are written in UTF-8 with the _dos suffix and converted at compile time, so the
// source reads like the screen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx::inline platform {

// The glyph of every code, as the VGA font draws it (0 shows as a blank).
inline constexpr std::array<char32_t, 256> kCp437ToUnicode = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',
    U'`',      U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// The CP437 code of a Unicode character, or -1 when the code page lacks it. ASCII maps to
// itself; the glyphs of codes 1 to 31 and 127 are found too.
constexpr int UnicodeToCp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  if (c == 0) return 0;
  for (int code = 1; code < 256; ++code) {
    if (code >= 0x20 && code < 0x7F) continue;
    if (kCp437ToUnicode[static_cast<std::size_t>(code)] == c) return code;
  }
  return -1;
}

namespace cp437_detail {

template <std::size_t N>
struct Utf8Literal {
  char Bytes[N]{};
  constexpr Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) Bytes[i] = text[i];
  }
};

// Decodes one UTF-8 sequence at i; advances i.
constexpr char32_t DecodeUtf8(const char* bytes, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
  char32_t c = b0 & (0x3F >> extra);
  ++i;
  for (int k = 0; k < extra; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[i++]) & 0x3F);
  return c;
}

template <Utf8Literal L>
constexpr std::size_t Cp437Length() {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < sizeof(L.Bytes);) {
    DecodeUtf8(L.Bytes, i);
    ++count;
  }
  return count;
}

template <Utf8Literal L>
struct Cp437Literal {
  static constexpr std::size_t Size = Cp437Length<L>();
  static constexpr auto Bytes = [] {
    std::array<char, Size + 1> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < sizeof(L.Bytes);) {
      const int code = UnicodeToCp437(DecodeUtf8(L.Bytes, i));
      if (code < 0) throw "character not in code page 437";  // fails the build
      out[o++] = static_cast<char>(code);
    }
    return out;
  }();
};

}  // namespace cp437_detail

// "┌─┐"_dos is the CP437 text of that box line, made when the program is compiled.
template <cp437_detail::Utf8Literal L>
constexpr std::string_view operator""_dos() {
  return {cp437_detail::Cp437Literal<L>::Bytes.data(), cp437_detail::Cp437Literal<L>::Size};
}

}  // namespace kx::inline platform

namespace kx::inline platform {

// The UTF-8 text of a code's glyph.
std::string_view GlyphOf(std::uint8_t code);
// UTF-8 text of CP437 bytes, and the CP437 bytes of UTF-8 text (characters it lacks become '?').
std::string Cp437ToUtf8(std::string_view cp437);
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace kx::inline platform
