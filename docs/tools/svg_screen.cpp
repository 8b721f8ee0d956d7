/*
 * Turns a text screen into one SVG string, painted in layers because later SVG elements cover
 * earlier ones. ScreenSvg fills the whole picture with colour 0, then has one pass add the other
 * backgrounds and a second the characters, so that order must stay. Both passes walk rows and
 * columns from 1 and cut each row into runs, which keeps the picture small.
 */
#include "svg_screen.h"

#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/vga_palette.h"

namespace kx::pictures {

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;

std::string Colour(int dosColour) {
  char text[8];
  // Six digits with leading zeros, as in #0000AA for colour 1; with the # and the terminator they
  // fill the buffer exactly.
  std::snprintf(text, sizeof text, "#%06X",
                static_cast<unsigned>(platform::kVgaPalette[static_cast<std::size_t>(dosColour)]));
  return text;
}

// The low four bits are the foreground and the rest the background: 0x1B is colour 11 on colour 1.
int Foreground(const platform::Cell& cell) { return cell.Attr & 15; }
int Background(const platform::Cell& cell) { return cell.Attr >> 4; }

// Nothing to draw: a blank shows only its background.
bool IsBlank(const platform::Cell& cell) {
  return cell.Char == ' ' || cell.Char == 0 || cell.Char == 255;
}

// Going byte by byte is sound for UTF-8, whose multi-byte characters hold no ASCII bytes. Quotes
// stay as they are, so the result fits element text but not an attribute value.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
}

// One rectangle for each run of cells in a row with the same background.
void AppendBackgrounds(std::string& out, const platform::ScreenMemory& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    int column = 1;
    while (column <= kScreenColumns) {
      const int colour = Background(screen.At(row, column));
      // Ends one past the run: columns 3 to 5 leave it at 6, giving x 18 and width 27.
      int end = column;
      while (end <= kScreenColumns && Background(screen.At(row, end)) == colour) ++end;
      if (colour != 0)
        out += "<rect x=\"" + std::to_string((column - 1) * kCellWidth) + "\" y=\"" +
               std::to_string((row - 1) * kCellHeight) + "\" width=\"" +
               std::to_string((end - column) * kCellWidth) + "\" height=\"" +
               std::to_string(kCellHeight) + "\" fill=\"" + Colour(colour) + "\"/>\n";
      column = end;
    }
  }
}

// One text element for each run of non-blank cells in a row with the same foreground; every
// character is placed on its own cell, so the font's widths cannot shift the columns.
void AppendTexts(std::string& out, const platform::ScreenMemory& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    // The baseline lies 12 pixels below the cell's top, leaving 4 for descenders; row 2 gives 28.
    const std::string baseline = std::to_string((row - 1) * kCellHeight + 12);
    int column = 1;
    while (column <= kScreenColumns) {
      const platform::Cell& first = screen.At(row, column);
      if (IsBlank(first)) {
        ++column;
        continue;
      }
      std::string positions, glyphs;
      int end = column;
      for (; end <= kScreenColumns; ++end) {
        const platform::Cell& cell = screen.At(row, end);
        // A blank must end the run too: SVG may collapse spaces, and the x positions would then no
        // longer match the glyphs one to one.
        if (IsBlank(cell) || Foreground(cell) != Foreground(first)) break;
        if (!positions.empty()) positions += ' ';
        positions += std::to_string((end - 1) * kCellWidth);
        AppendEscaped(glyphs, platform::GlyphOf(cell.Char));
      }
      out += "<text x=\"" + positions + "\" y=\"" + baseline + "\" fill=\"" +
             Colour(Foreground(first)) + "\">" + glyphs + "</text>\n";
      column = end;
    }
  }
}

}  // namespace

std::string ScreenSvg(const platform::ScreenMemory& screen, std::string_view title) {
  const std::string width = std::to_string(kScreenColumns * kCellWidth);
  const std::string height = std::to_string(kScreenRows * kCellHeight);
  std::string out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
      "\" viewBox=\"0 0 " + width + " " + height +
      "\" font-family=\"'DejaVu Sans Mono', Menlo, Consolas, monospace\" font-size=\"15\" "
      "role=\"img\">\n<title>";
  AppendEscaped(out, title);
  out += "</title>\n<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" + Colour(0) +
         "\"/>\n";
  AppendBackgrounds(out, screen);
  AppendTexts(out, screen);
  out += "</svg>\n";
  return out;
}

}  // namespace kx::pictures
