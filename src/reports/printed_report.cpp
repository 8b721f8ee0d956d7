#include "reports/printed_report.h"

namespace kx {

// Placeholder until the report lands.
void PrintDetailedReport() {}

}  // namespace kx
