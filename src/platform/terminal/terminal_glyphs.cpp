#include "platform/terminal/terminal_glyphs.h"

#include <iconv.h>

#include <cctype>
#include <string>

#include "platform/cp437.h"

namespace kx::inline platform {

namespace {

// DEC special graphics for codes B0h to DAh: shades as the checkerboard, single and double
// lines and corners by their shape (the set has single lines only).
constexpr std::string_view kLineDrawing =
    "aaaxuuukkuxkjjjk"  // B0h
    "mvwtqnttmlvwtqnv"  // C0h
    "vwwmmllnnjl";      // D0h to DAh
constexpr int kFirstLineDrawing = 0xB0;

// The rest of that set, for a locale whose character set lacks these.
struct Extra {
  std::uint8_t Code;
  char Graphic;
};
constexpr Extra kExtras[] = {{0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'},
                             {0x9C, '}'}, {0xFA, '~'}, {0xF9, '~'}, {0x07, '~'}, {0x04, '`'}};

// ASCII stand-ins for codes 0 to 1Fh and 80h to FFh (7Fh, the house, is '^').
constexpr std::string_view kLowStandIns =
    " oo*****#o#mfdd*"   // 00h: faces, suits, bullets, notes
    "><|!PS_|^v><L-^v";  // 10h: pointers and arrows
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"   // 80h
    "EaAooouuyOUcLYPf"   // 90h
    "aiounNao?--%%!<>"   // A0h
    "###|++++++|+++++"   // B0h
    "++++-++++++++=++"   // C0h
    "+++++++++++#_||-"   // D0h
    "aBGpSsutFOOd8fen"   // E0h
    "=+><()/~o..vn2# ";  // F0h

char StandIn(std::uint8_t code) {
  if (code < 0x20) return kLowStandIns[code];
  if (code < 0x7F) return static_cast<char>(code);
  if (code == 0x7F) return '^';
  return kHighStandIns[code - 0x80];
}

// The character in the locale's own set, where it is one byte outside the C1 controls.
class LocaleCharset {
 public:
  explicit LocaleCharset(std::string_view charset)
      : Converter(iconv_open(std::string(charset).c_str(), "UTF-32LE")) {}
  ~LocaleCharset() {
    if (Valid()) iconv_close(Converter);
  }
  LocaleCharset(const LocaleCharset&) = delete;
  LocaleCharset& operator=(const LocaleCharset&) = delete;

  std::string Convert(char32_t c) {
    if (!Valid()) return "";
    iconv(Converter, nullptr, nullptr, nullptr, nullptr);
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                  static_cast<char>((c >> 16) & 0xFF), static_cast<char>(c >> 24)};
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = sizeof in, outLeft = sizeof out;
    if (iconv(Converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
      return "";
    if (outPtr - out != 1 || static_cast<unsigned char>(out[0]) < 0xA0) return "";
    return std::string(out, 1);
  }

 private:
  bool Valid() const { return Converter != reinterpret_cast<iconv_t>(-1); }
  iconv_t Converter;
};

}  // namespace

bool IsUtf8Charset(std::string_view charset) {
  std::string name;
  for (char c : charset)
    if (c != '-' && c != '_')
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "utf8";
}

TerminalGlyphs::TerminalGlyphs(std::string_view charset) : IsUtf8(IsUtf8Charset(charset)) {
  if (IsUtf8) {
    for (int code = 0; code < 256; ++code)
      Glyphs[code].Bytes = std::string(GlyphOf(static_cast<std::uint8_t>(code)));
    return;
  }
  LocaleCharset locale(charset);
  for (int code = 0; code < 256; ++code) {
    TerminalGlyph& glyph = Glyphs[code];
    const auto byte = static_cast<std::uint8_t>(code);
    if (code >= 0x20 && code < 0x7F) {
      glyph.Bytes = std::string(1, static_cast<char>(code));
    } else if (code >= kFirstLineDrawing &&
               code < kFirstLineDrawing + static_cast<int>(kLineDrawing.size())) {
      glyph = {std::string(1, kLineDrawing[code - kFirstLineDrawing]), true};
    } else if (std::string own = locale.Convert(kCp437ToUnicode[code]); !own.empty()) {
      glyph.Bytes = own;
    } else {
      glyph.Bytes = std::string(1, StandIn(byte));
      for (const Extra& extra : kExtras)
        if (extra.Code == byte) glyph = {std::string(1, extra.Graphic), true};
    }
  }
}

}  // namespace kx::inline platform
