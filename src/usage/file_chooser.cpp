#include "usage/file_chooser.h"

namespace kx {

// Placeholder until the chooser lands.
void SelectDataFile() {}
void ChooseDataFile() {}

}  // namespace kx
