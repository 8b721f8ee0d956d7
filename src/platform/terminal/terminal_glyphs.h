#pragma once
// How each code page 437 character goes to the terminal. In a UTF-8 locale it is its UTF-8
// glyph. Otherwise, as ncurses does: lines, corners and shades come from the terminal's
// line-drawing set (DEC special graphics in G1, switched in with SO), other characters in the
// locale's own character set where it has them, and an ASCII stand-in where it does not. No
// byte from 0x80 to 0x9F is ever sent there: an 8-bit terminal takes those as C1 controls.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx::inline platform {

struct TerminalGlyph {
  std::string Bytes;
  bool LineDrawing = false;  // Bytes are in the line-drawing set
};

class TerminalGlyphs {
 public:
  // For a locale whose character set has this name (as nl_langinfo(CODESET) gives it).
  explicit TerminalGlyphs(std::string_view charset = "UTF-8");

  const TerminalGlyph& Of(std::uint8_t code) const { return Glyphs[code]; }
  bool Utf8() const { return IsUtf8; }

 private:
  std::array<TerminalGlyph, 256> Glyphs;
  bool IsUtf8 = true;
};

// True when the character set's name says UTF-8.
bool IsUtf8Charset(std::string_view charset);

}  // namespace kx::inline platform
