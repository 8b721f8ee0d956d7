/*
 * Converts between CP437 bytes and UTF-8, going out through a table of encoded glyphs and coming
 * back by decoding and searching the code page.
 */
#include "platform/cp437.h"

#include <array>

namespace kx::inline platform {

namespace {

std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes are enough, since no glyph in the table lies above U+FFFF; U+2500 becomes E2 94
    // 80.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

const std::array<std::string, 256>& GlyphTable() {
  // Built once, on the first call, and const, so the views GlyphOf returns stay valid.
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> glyphs;
    for (std::size_t code = 0; code < glyphs.size(); ++code)
      glyphs[code] = EncodeUtf8(kCp437ToUnicode[code]);
    return glyphs;
  }();
  return table;
}

}  // namespace

std::string_view GlyphOf(std::uint8_t code) { return GlyphTable()[code]; }

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) out += GlyphOf(static_cast<std::uint8_t>(c));
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  // DecodeUtf8 moves i past each sequence, hence no step here.
  for (std::size_t i = 0; i < utf8.size();) {
    const int code = UnicodeToCp437(cp437_detail::DecodeUtf8(utf8.data(), i));
    out += static_cast<char>(code < 0 ? '?' : code);
  }
  return out;
}

}  // namespace kx::inline platform
