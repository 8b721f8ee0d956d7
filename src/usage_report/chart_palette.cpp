#include "usage_report/chart_palette.h"

#include <algorithm>
#include <numeric>

namespace kx::usage_report {

namespace {

constexpr std::size_t kOwnColours = 8;

}  // namespace

std::vector<std::size_t> ProgramsByTotal(const std::vector<std::string>& programs,
                                         const std::vector<std::int64_t>& totals) {
  std::vector<std::size_t> order(programs.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return totals[a] != totals[b] ? totals[a] > totals[b] : programs[a] < programs[b];
  });
  return order;
}

bool SharesGrey(std::size_t rank, std::size_t programs) {
  // A ninth program alone has the grey to itself.
  return programs > kOwnColours + 1 && rank >= kOwnColours;
}

std::size_t ColourSlot(std::size_t rank) { return std::min(rank, kOwnColours); }

const std::vector<ChartColour>& ChartColours() {
  // Blue and orange first: the two that stay furthest apart for every reader.
  static const std::vector<ChartColour> colours = {
      {"#0072B2", 25},  {"#E69F00", 214}, {"#009E73", 36}, {"#D55E00", 166}, {"#56B4E9", 74},
      {"#CC79A7", 175}, {"#F0E442", 227}, {"#000000", 16}, {"#999999", 246}};
  return colours;
}

}  // namespace kx::usage_report
