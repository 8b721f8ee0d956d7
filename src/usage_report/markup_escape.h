#pragma once
// Text made safe to stand in SVG and HTML, in elements and in quoted attributes.

#include <string>
#include <string_view>

namespace kx::usage_report {

std::string EscapeMarkup(std::string_view text);

}  // namespace kx::usage_report
