#pragma once
// The 80 x 25 text screen as an SVG picture: each cell 9 x 16 pixels as on a VGA, filled with
// its background colour, its code page 437 character drawn as UTF-8 text in its foreground
// colour. The same screen always gives the same bytes.

#include <string>
#include <string_view>

#include "platform/screen_memory.h"

namespace kx::pictures {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;

// title names the picture for readers that cannot see it.
std::string ScreenSvg(const platform::ScreenMemory& screen, std::string_view title);

}  // namespace kx::pictures
