#pragma once
// The pieces that all dialogs share: the help page area, the separator-and-button line, the
// pressed-button feedback, the wait for "< OK >", and the codes keystrokes are compared by.

#include <cstdint>
#include <string_view>

namespace kx {

// The character code of a one-character keystroke, minus the scan code of an extended one,
// 0 for none.
std::int16_t KeyCode(std::string_view keystroke);

namespace key_code {
inline constexpr std::int16_t kEnter = 13;
inline constexpr std::int16_t kEscape = 27;
inline constexpr std::int16_t kUp = -72;
inline constexpr std::int16_t kDown = -80;
inline constexpr std::int16_t kLeft = -75;
inline constexpr std::int16_t kRight = -77;
inline constexpr std::int16_t kPageUp = -73;
inline constexpr std::int16_t kPageDown = -81;
}  // namespace key_code

void ClearPageArea();
void DrawButtonBar(int row, int left, int right, int column, std::string_view text);
void NextLine(int& row, int column);
void PressButton(int row, int column, int restForeground, int restBackground, int pressedForeground,
                 int pressedBackground, std::string_view text);
// Returns when Enter is typed or "< OK >" at row 14, column is clicked.
void WaitForOk(int column);

}  // namespace kx
