#pragma once
// Screen rectangles saved and restored cell for cell, recoloured, framed; the shift flags and
// Alt combinations.

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/key.h"

namespace kx::inline toolkit {

// Buffer: width - 1, height - 1, then character and attribute of every cell row by row,
// then two spare bytes.
void SaveScreenRect(int top, int left, int bottom, int right, std::string& buffer);
void RestoreScreenRect(int row, int column, const std::string& buffer);
void SetRectAttribute(int top, int left, int bottom, int right, int attribute);
// Frame characters 1 to 9: corners, lines, sides and fill; fewer than 9 takes the single line.
void DrawFrame(int top, int left, int bottom, int right, int foreground, int background,
               std::string_view frame, bool fill);
// -1 when the shift-flag bit (0 to 7; 3 is Alt) is set, else 0.
std::int16_t TestShiftKey(int bit);
// The letter or digit of an Alt combination's key, 0 for none.
char AltKeyLetter(Key key);

}  // namespace kx::inline toolkit
