#pragma once
// The colours of the charts, the same in the terminal and in SVG: the Okabe-Ito palette,
// which stays apart for readers with any common colour blindness. Programs take them in
// order of their totals; beyond eight, the smaller programs share one grey.

#include <cstdint>
#include <string>
#include <vector>

namespace kx::usage_report {

struct ChartColour {
  const char* Hex;  // for SVG and CSS
  int Ansi256;      // the nearest of a terminal's 256 colours
};

// The programs' indexes, largest total first; equal totals in name order.
std::vector<std::size_t> ProgramsByTotal(const std::vector<std::string>& programs,
                                         const std::vector<std::int64_t>& totals);

// Which colour each program gets (an index into ChartColours()), given its place in
// ProgramsByTotal: the shared grey is the last colour.
std::size_t ColourSlot(std::size_t rank);
const std::vector<ChartColour>& ChartColours();
// True when the program at this rank shares the grey with others.
bool SharesGrey(std::size_t rank, std::size_t programs);

}  // namespace kx::usage_report
