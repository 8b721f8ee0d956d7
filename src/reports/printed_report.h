#pragma once
// The Detailed to Printer command: the detailed list on LPT1 with page headings.

namespace kx {

void PrintDetailedReport();

}  // namespace kx
