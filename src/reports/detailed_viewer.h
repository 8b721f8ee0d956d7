#pragma once
// The Detailed Report command: every use of the period, ten to a page.

namespace kx {

void ShowDetailedReport();

}  // namespace kx
