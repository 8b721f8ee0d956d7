#pragma once
// The Select Data File command: a scrolling list of the catalogue's names.

#include <cstdint>

namespace kx {

void SelectDataFile();
void ChooseDataFile();

}  // namespace kx
