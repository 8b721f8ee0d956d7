#include "svg_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace kx::pictures {
namespace {

bool Has(const std::string& svg, const std::string& part) {
  return svg.find(part) != std::string::npos;
}

TEST(SvgScreenTest, CellsKeepTheirColumnsColoursAndGlyphs) {
  platform::ScreenMemory screen;
  for (platform::Cell& cell : screen.Cells) cell = {' ', 0x07, false};
  // Row 2: "a<b" in bright cyan on blue from column 3, then a shade in yellow on brown.
  screen.At(2, 3) = {'a', 0x1B, false};
  screen.At(2, 4) = {'<', 0x1B, false};
  screen.At(2, 5) = {'&', 0x1B, false};
  screen.At(2, 6) = {0xB0, 0x6E, false};
  const std::string svg = ScreenSvg(screen, "one <row> & more");

  EXPECT_TRUE(Has(svg, "width=\"720\" height=\"400\""));
  EXPECT_TRUE(Has(svg, "<title>one &lt;row&gt; &amp; more</title>"));
  EXPECT_TRUE(Has(svg, "<rect x=\"18\" y=\"16\" width=\"27\" height=\"16\" fill=\"#0000AA\"/>"));
  EXPECT_TRUE(Has(svg, "<rect x=\"45\" y=\"16\" width=\"9\" height=\"16\" fill=\"#AA5500\"/>"));
  EXPECT_TRUE(Has(svg, "<text x=\"18 27 36\" y=\"28\" fill=\"#55FFFF\">a&lt;&amp;</text>"));
  EXPECT_TRUE(Has(svg, "<text x=\"45\" y=\"28\" fill=\"#FFFF55\">\u2591</text>"));
  // Blanks draw nothing, so only those two runs of text are there.
  EXPECT_EQ(svg.find("<text", svg.find("\u2591")), std::string::npos);
}

}  // namespace
}  // namespace kx::pictures
