#pragma once
// Framed, shadowed text windows on a stack; closing one puts back exactly what it covered.

#include <array>
#include <string>
#include <string_view>

namespace kx::inline toolkit {

inline constexpr int kWindowCount = 10;

// Cells from (Top, Left) to (Bottom, Right), both corners included; rows 1 to 25, columns 1
// to 80.
struct Rect {
  int Top = 0, Left = 0, Bottom = 0, Right = 0;
  constexpr bool Contains(int row, int column) const {
    return row >= Top && row <= Bottom && column >= Left && column <= Right;
  }
};

enum class WindowBorder { None, Single, Double };

struct WindowFlags {
  bool Movable = false;
  bool Closable = false;
  bool Sizable = false;
  bool Modal = false;
  WindowBorder Border = WindowBorder::None;
};
// The flags as the program's window type: the sum of 1 movable, 2 closable, 4 sizable, 8 a
// single and 16 a double border; 99 for none; negative for a modal window.
int WindowType(const WindowFlags& flags);

struct WindowColors {
  int TextForeground = 0, TextBackground = 0;
  int FrameForeground = 0, FrameBackground = 0;
  int TitleColor = 0;
};

struct WindowParams {
  Rect Inside;  // the frame lies one cell outside
  WindowColors Colors;
  WindowFlags Flags;
  std::string_view Title;  // up to 15 characters are kept
};

struct TextWindow {
  int Handle = -1;  // its own handle while open, -1 while closed
  // The inside of the window; the frame lies one cell outside.
  int Top = 0, Left = 0, Bottom = 0, Right = 0;
  int TextForeground = 0, TextBackground = 0;
  int FrameForeground = 0, FrameBackground = 0;
  int TitleColor = 0;
  WindowFlags Flags;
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
// Opens window handle (1 to 10) as its parameters say, on top of the others.
void OpenWindow(int handle, const WindowParams& params);
// Handle 0 closes every open window.
void CloseWindow(int handle);

}  // namespace kx::inline toolkit

namespace kx::inline toolkit {
// Back to the state at program start (tests start each case from it).
void ResetWindowState();
}  // namespace kx::inline toolkit
