#pragma once
// Framed, shadowed text windows on a stack; closing one puts back exactly what it covered.

#include <array>
#include <string>
#include <string_view>

namespace kx {

void InitWindows();
// Corners are the inside of the window; the frame lies one cell outside them.
void OpenWindow(int handle, int top, int left, int bottom, int right, int textForeground,
                int textBackground, int frameForeground, int frameBackground, int titleColor,
                int movable, int closable, int sizable, int modal, int border,
                std::string_view title);
// Handle 0 closes every open window.
void CloseWindow(int handle);

}  // namespace kx

namespace kx {
// Back to the state at program start (tests start each case from it).
void ResetWindowState();
}  // namespace kx
