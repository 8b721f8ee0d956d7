#include "toolkit/window.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/cp437.h"
#include "platform/pc.h"
#include "toolkit/general.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"

namespace kx::inline toolkit {

namespace {

constexpr int kShadowAttribute = 8;
constexpr std::size_t kTitleLength = 15;

bool ValidHandle(int handle) { return handle >= 1 && handle <= kWindowCount; }

bool HasShadow(const TextWindow& window) {
  return WindowFrameString(WindowType(window.Flags)).find('S') != std::string::npos;
}

std::string TrimRight(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? "" : text.substr(0, end + 1));
}

// Columns the right shadow reaches past the frame: two, one when the frame ends in column 79,
// none when it ends in column 80.
int ShadowExtra(int right) { return right < 78 ? 1 : right == 78 ? 0 : -1; }

void DrawShadow(Screen& screen, const TextWindow& w) {
  WindowTable& table = screen.Windows;
  const int e = ShadowExtra(w.Right);
  HidePointer(screen);
  if (w.Right <= 78) {
    SaveScreenRect(screen, w.Top, w.Right + 2, w.Bottom + 1, w.Right + 2 + e, table.ShadowRight);
    SetRectAttribute(screen, w.Top, w.Right + 2, w.Bottom + 1, w.Right + 2 + e, kShadowAttribute);
  }
  if (w.Bottom <= 23) {
    SaveScreenRect(screen, w.Bottom + 2, w.Left + 1, w.Bottom + 2, w.Right + 2 + e,
                   table.ShadowBottom);
    SetRectAttribute(screen, w.Bottom + 2, w.Left + 1, w.Bottom + 2, w.Right + 2 + e,
                     kShadowAttribute);
  }
  ShowPointer(screen);
}

void RemoveShadow(Screen& screen, const TextWindow& w) {
  const WindowTable& table = screen.Windows;
  HidePointer(screen);
  if (w.Right <= 78) RestoreScreenRect(screen, w.Top, w.Right + 2, table.ShadowRight);
  if (w.Bottom <= 23) RestoreScreenRect(screen, w.Bottom + 2, w.Left + 1, table.ShadowBottom);
  ShowPointer(screen);
}

void RemoveCurrentShadow(Screen& screen) {
  const WindowTable& table = screen.Windows;
  if (table.Count == 0 || !ValidHandle(table.Current)) return;
  const TextWindow& current = table.Windows[table.Current];
  if (HasShadow(current)) RemoveShadow(screen, current);
}

void DrawTitle(Screen& screen, const TextWindow& w) {
  const std::string title = TrimRight(w.Title);
  if (title.empty()) return;
  const int width = w.Right - w.Left + 1;
  const int length = static_cast<int>(title.size());
  std::string text;
  int column = w.Left;
  if (length + 2 < width) {
    text = " " + title + " ";
    column = w.Left + (width - length) / 2 - 1;
  } else {
    // Cut to the inside width so the title never runs past the frame's corner.
    text = " " + title.substr(0, static_cast<std::size_t>(std::max(0, width - 2))) + " ";
    text.resize(static_cast<std::size_t>(width));
  }
  HidePointer(screen);
  screen.Pc.SetCursor(w.Top - 1, column);
  screen.Pc.SetColors(w.TitleColor, w.FrameBackground);
  screen.Pc.WriteText(text);
  // Callers write inside from here, in the frame's colours.
  screen.Pc.SetColors(w.FrameForeground, w.FrameBackground);
  screen.Pc.SetCursor(w.Top, w.Left);
  ShowPointer(screen);
}

void SaveFrameRect(Screen& screen, const TextWindow& w, std::string& buffer) {
  SaveScreenRect(screen, w.Top - 1, w.Left - 1, w.Bottom + 1, w.Right + 1, buffer);
}

void RestoreFrameRect(Screen& screen, const TextWindow& w, const std::string& buffer) {
  RestoreScreenRect(screen, w.Top - 1, w.Left - 1, buffer);
}

int StackPosition(Screen& screen, int handle) {
  const WindowTable& table = screen.Windows;
  for (int i = 0; i < table.Count; ++i)
    if (table.Stack[static_cast<std::size_t>(i)] == handle) return i;
  return -1;
}

// Lifts the windows off one by one from the top down to the window, then lays the others
// back one place lower and the window itself on top, so each saves what is under it anew.
void BringToFront(Screen& screen, int handle) {
  WindowTable& table = screen.Windows;
  const int position = StackPosition(screen, handle);
  if (position < 0) return;
  HidePointer(screen);
  RemoveCurrentShadow(screen);
  for (int i = table.Count - 1; i >= position; --i) {
    TextWindow& w = table.Windows[table.Stack[static_cast<std::size_t>(i)]];
    SaveFrameRect(screen, w, w.Look);
    RestoreFrameRect(screen, w, w.Covered);
  }
  for (int i = position; i < table.Count - 1; ++i)
    table.Stack[static_cast<std::size_t>(i)] = table.Stack[static_cast<std::size_t>(i + 1)];
  table.Stack[static_cast<std::size_t>(table.Count - 1)] = handle;
  for (int i = position; i < table.Count; ++i) {
    TextWindow& w = table.Windows[table.Stack[static_cast<std::size_t>(i)]];
    SaveFrameRect(screen, w, w.Covered);
    RestoreFrameRect(screen, w, w.Look);
    w.Look.clear();
  }
  table.Current = handle;
  if (HasShadow(table.Windows[handle])) DrawShadow(screen, table.Windows[handle]);
  ShowPointer(screen);
}

void CloseOne(Screen& screen, int handle) {
  WindowTable& table = screen.Windows;
  if (!ValidHandle(handle) || table.Windows[handle].Handle != handle) return;
  if (table.Current != handle) BringToFront(screen, handle);
  TextWindow& w = table.Windows[handle];
  if (HasShadow(w)) RemoveShadow(screen, w);
  HidePointer(screen);
  RestoreFrameRect(screen, w, w.Covered);
  w = TextWindow{};
  table.Stack[static_cast<std::size_t>(--table.Count)] = -1;
  if (table.Count > 0) {
    table.Current = table.Stack[static_cast<std::size_t>(table.Count - 1)];
    if (HasShadow(table.Windows[table.Current])) DrawShadow(screen, table.Windows[table.Current]);
  } else {
    table.Current = 0;
  }
  ShowPointer(screen);
}

}  // namespace

int WindowType(const WindowFlags& flags) {
  int type = (flags.Movable ? 1 : 0) + (flags.Closable ? 2 : 0) + (flags.Sizable ? 4 : 0) +
             (flags.Border == WindowBorder::Single ? 8 : 0) +
             (flags.Border == WindowBorder::Double ? 16 : 0);
  if (type == 0) type = 99;
  return flags.Modal ? -type : type;
}

std::string WindowFrameString(int type) {
  const int kind = std::abs(type);
  std::string frame(12, ' ');
  if (kind >= 8 && kind <= 15) frame = std::string("┌─┐│ │└─┘├─┤"_dos);
  if (kind >= 16 && kind <= 23) frame = std::string("╔═╗║ ║╚═╝╠═╣"_dos);
  if (kind >= 1 && kind <= 23) {
    if (kind & 1) frame[1] = "░"_dos[0];
    if (kind & 2) frame[0] = '=';
    if (kind & 4) frame[8] = '+';
  }
  return frame + "ST";
}

void InitWindows(Screen& screen) {
  WindowTable& table = screen.Windows;
  for (TextWindow& w : table.Windows) w = TextWindow{};
  table.Stack.fill(-1);
  table.Count = 0;
  table.Current = -1;
}

void OpenWindow(Screen& screen, int handle, const WindowParams& params) {
  if (!ValidHandle(handle)) return;
  auto [top, left, bottom, right] = params.Inside;
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  if (left < 2 || top < 3 || right > 79 || bottom > 24) return;
  CloseWindow(screen, handle);
  WindowTable& table = screen.Windows;
  const WindowColors& colors = params.Colors;
  const std::string frame = WindowFrameString(WindowType(params.Flags));

  HidePointer(screen);
  RemoveCurrentShadow(screen);
  TextWindow& w = table.Windows[handle];
  w.Handle = handle;
  w.Top = top, w.Left = left, w.Bottom = bottom, w.Right = right;
  w.TextRow = 1, w.TextColumn = 1;
  w.TextForeground = colors.TextForeground, w.TextBackground = colors.TextBackground;
  w.FrameForeground = colors.FrameForeground, w.FrameBackground = colors.FrameBackground;
  w.TitleColor = colors.TitleColor;
  w.Flags = params.Flags;
  w.Title = std::string(params.Title.substr(0, kTitleLength));
  w.Title.resize(kTitleLength, ' ');
  SaveFrameRect(screen, w, w.Covered);
  DrawFrame(screen, top - 1, left - 1, bottom + 1, right + 1, colors.FrameForeground,
            colors.FrameBackground, frame, true);
  ShowPointer(screen);
  table.Current = handle;
  table.Stack[static_cast<std::size_t>(table.Count++)] = handle;
  DrawTitle(screen, w);
  if (HasShadow(w)) DrawShadow(screen, w);
}

void CloseWindow(Screen& screen, int handle) {
  if (handle == 0) {
    WindowTable& table = screen.Windows;
    while (table.Count > 0)
      CloseOne(screen, table.Stack[static_cast<std::size_t>(table.Count - 1)]);
    return;
  }
  CloseOne(screen, handle);
}

}  // namespace kx::inline toolkit
