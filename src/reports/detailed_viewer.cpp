#include "reports/detailed_viewer.h"

namespace kx {

// Placeholder until the report lands.
void ShowDetailedReport() {}

}  // namespace kx
