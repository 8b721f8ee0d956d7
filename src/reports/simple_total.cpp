#include "reports/simple_total.h"

namespace kx {

// Placeholder until the report lands.
void ShowSimpleTotal() {}

}  // namespace kx
