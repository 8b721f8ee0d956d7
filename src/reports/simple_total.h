#pragma once
// The Simple Total command: the sum of the period's uses in a message box.

namespace kx {

void ShowSimpleTotal();

}  // namespace kx
