#pragma once
// Framed, shadowed text windows on a stack; closing one puts back exactly what it covered.

#include <array>
#include <string>
#include <string_view>

namespace kx {

inline constexpr int kWindowCount = 10;

struct TextWindow {
  int Handle = -1;  // its own handle while open, -1 while closed
  // The inside of the window; the frame lies one cell outside.
  int Top = 0, Left = 0, Bottom = 0, Right = 0;
  int TextForeground = 0, TextBackground = 0;
  int FrameForeground = 0, FrameBackground = 0;
  int TitleColor = 0;
  int Type = 0;  // sum of the flags, 99 for none; negative for a modal window
  std::string Title;
  int TextRow = 0, TextColumn = 0;
  std::string Covered;  // the cells under the frame rectangle
  std::string Look;     // the window's own cells while it is lifted to come to the front
};

struct WindowTable {
  std::array<TextWindow, kWindowCount + 1> Windows{};  // by handle; 0 unused
  std::array<int, kWindowCount> Stack{};               // handles, bottom first
  int Count = 0;
  int Current = -1;  // top handle; 0 when none is open, -1 after InitWindows
  // What lies under the current window's shadow.
  std::string ShadowRight, ShadowBottom;
};
WindowTable& Windows();

// 12 frame characters (corners, lines, sides, fill, divider) and "ST": shadow and title.
std::string WindowFrameString(int type);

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
