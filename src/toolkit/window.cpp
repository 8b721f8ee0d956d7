/*
 * Keeps a stack of overlapping text windows and puts back what each one covered when it closes.
 * OpenWindow saves the screen under the frame in Covered, draws the window and pushes its handle;
 * CloseOne brings a buried window to the top first, then restores Covered and pops it. The top
 * window is the current one and alone casts a shadow, since the table has a single pair of shadow
 * buffers. That shadow must come off before the stack changes.
 */
#include "toolkit/window.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/cp437.h"
#include "platform/pc.h"
#include "toolkit/general.h"
#include "toolkit/mouse.h"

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

// The right strip ends at row Bottom + 1 and the bottom strip lies one row lower, so they never
// overlap. With Right 60 and Bottom 20 the frame ends at column 61 and row 21, and the shadow
// takes columns 62 to 63 and row 22.
void DrawShadow(const TextWindow& w) {
  WindowTable& table = Windows();
  const int e = ShadowExtra(w.Right);
  HidePointer();
  if (w.Right <= 78) {
    SaveScreenRect(w.Top, w.Right + 2, w.Bottom + 1, w.Right + 2 + e, table.ShadowRight);
    SetRectAttribute(w.Top, w.Right + 2, w.Bottom + 1, w.Right + 2 + e, kShadowAttribute);
  }
  if (w.Bottom <= 23) {
    SaveScreenRect(w.Bottom + 2, w.Left + 1, w.Bottom + 2, w.Right + 2 + e, table.ShadowBottom);
    SetRectAttribute(w.Bottom + 2, w.Left + 1, w.Bottom + 2, w.Right + 2 + e, kShadowAttribute);
  }
  ShowPointer();
}

void RemoveShadow(const TextWindow& w) {
  const WindowTable& table = Windows();
  HidePointer();
  if (w.Right <= 78) RestoreScreenRect(w.Top, w.Right + 2, table.ShadowRight);
  if (w.Bottom <= 23) RestoreScreenRect(w.Bottom + 2, w.Left + 1, table.ShadowBottom);
  ShowPointer();
}

void RemoveCurrentShadow() {
  const WindowTable& table = Windows();
  if (table.Count == 0 || !ValidHandle(table.Current)) return;
  const TextWindow& current = table.Windows[table.Current];
  if (HasShadow(current)) RemoveShadow(current);
}

void DrawTitle(const TextWindow& w) {
  const std::string title = TrimRight(w.Title);
  if (title.empty()) return;
  const int width = w.Right - w.Left + 1;
  const int length = static_cast<int>(title.size());
  std::string text;
  int column = w.Left;
  if (length + 2 < width) {
    text = " " + title + " ";
    // With a width of 20 and a title of 4, the column is Left + 7 and the text takes 6 cells,
    // leaving 7 free on either side.
    column = w.Left + (width - length) / 2 - 1;
  } else {
    // Cut to the inside width so the title never runs past the frame's corner.
    text = " " + title.substr(0, static_cast<std::size_t>(std::max(0, width - 2))) + " ";
    text.resize(static_cast<std::size_t>(width));
  }
  HidePointer();
  SetCursor(w.Top - 1, column);
  SetColors(w.TitleColor, w.FrameBackground);
  WriteText(text);
  // Callers write inside from here, in the frame's colours.
  SetColors(w.FrameForeground, w.FrameBackground);
  SetCursor(w.Top, w.Left);
  ShowPointer();
}

void SaveFrameRect(const TextWindow& w, std::string& buffer) {
  SaveScreenRect(w.Top - 1, w.Left - 1, w.Bottom + 1, w.Right + 1, buffer);
}

void RestoreFrameRect(const TextWindow& w, const std::string& buffer) {
  RestoreScreenRect(w.Top - 1, w.Left - 1, buffer);
}

int StackPosition(int handle) {
  const WindowTable& table = Windows();
  for (int i = 0; i < table.Count; ++i)
    if (table.Stack[static_cast<std::size_t>(i)] == handle) return i;
  return -1;
}

// Lifts the windows off one by one from the top down to the window, then lays the others
// back one place lower and the window itself on top, so each saves what is under it anew.
void BringToFront(int handle) {
  WindowTable& table = Windows();
  const int position = StackPosition(handle);
  if (position < 0) return;
  HidePointer();
  RemoveCurrentShadow();
  // Going top down, each window is uncovered when its turn comes, so Look gets its whole picture.
  // With 3, 5, 7 stacked and 5 wanted, 7 and 5 are lifted and the stack becomes 3, 7, 5.
  for (int i = table.Count - 1; i >= position; --i) {
    TextWindow& w = table.Windows[table.Stack[static_cast<std::size_t>(i)]];
    SaveFrameRect(w, w.Look);
    RestoreFrameRect(w, w.Covered);
  }
  for (int i = position; i < table.Count - 1; ++i)
    table.Stack[static_cast<std::size_t>(i)] = table.Stack[static_cast<std::size_t>(i + 1)];
  table.Stack[static_cast<std::size_t>(table.Count - 1)] = handle;
  for (int i = position; i < table.Count; ++i) {
    TextWindow& w = table.Windows[table.Stack[static_cast<std::size_t>(i)]];
    // Covered is taken before the window is drawn, or it would hold the window's own cells.
    SaveFrameRect(w, w.Covered);
    RestoreFrameRect(w, w.Look);
    w.Look.clear();
  }
  table.Current = handle;
  if (HasShadow(table.Windows[handle])) DrawShadow(table.Windows[handle]);
  ShowPointer();
}

void CloseOne(int handle) {
  WindowTable& table = Windows();
  if (!ValidHandle(handle) || table.Windows[handle].Handle != handle) return;
  // Covered can be put back only from the top of the stack; restoring it for a buried window would
  // overwrite the ones above.
  if (table.Current != handle) BringToFront(handle);
  TextWindow& w = table.Windows[handle];
  if (HasShadow(w)) RemoveShadow(w);
  HidePointer();
  RestoreFrameRect(w, w.Covered);
  w = TextWindow{};
  table.Stack[static_cast<std::size_t>(--table.Count)] = -1;
  if (table.Count > 0) {
    table.Current = table.Stack[static_cast<std::size_t>(table.Count - 1)];
    if (HasShadow(table.Windows[table.Current])) DrawShadow(table.Windows[table.Current]);
  } else {
    table.Current = 0;
  }
  ShowPointer();
}

}  // namespace

int WindowType(const WindowFlags& flags) {
  // Movable, closable and double-framed gives 1 + 2 + 16 = 19, or -19 when modal.
  int type = (flags.Movable ? 1 : 0) + (flags.Closable ? 2 : 0) + (flags.Sizable ? 4 : 0) +
             (flags.Border == WindowBorder::Single ? 8 : 0) +
             (flags.Border == WindowBorder::Double ? 16 : 0);
  // A zero could not carry the modal sign, so a window with no flags gets 99, which
  // WindowFrameString turns into blanks.
  if (type == 0) type = 99;
  return flags.Modal ? -type : type;
}

WindowTable& Windows() {
  static WindowTable table;
  return table;
}

std::string WindowFrameString(int type) {
  const int kind = std::abs(type);
  std::string frame(12, ' ');
  if (kind >= 8 && kind <= 15) frame = std::string("┌─┐│ │└─┘├─┤"_dos);
  if (kind >= 16 && kind <= 23) frame = std::string("╔═╗║ ║╚═╝╠═╣"_dos);
  // Positions 0 to 8 are the frame's three rows of three, so the marks land on the top edge, the
  // top left corner and the bottom right corner.
  if (kind >= 1 && kind <= 23) {
    if (kind & 1) frame[1] = "░"_dos[0];
    if (kind & 2) frame[0] = '=';
    if (kind & 4) frame[8] = '+';
  }
  return frame + "ST";
}

// Resets the table alone: open windows are forgotten and the screen under them is not restored.
void InitWindows() {
  WindowTable& table = Windows();
  for (TextWindow& w : table.Windows) w = TextWindow{};
  table.Stack.fill(-1);
  table.Count = 0;
  table.Current = -1;
}

void ResetWindowState() {
  InitWindows();
  Windows().ShadowRight.clear();
  Windows().ShadowBottom.clear();
}

void OpenWindow(int handle, const WindowParams& params) {
  if (!ValidHandle(handle)) return;
  auto [top, left, bottom, right] = params.Inside;
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  // The frame lies one cell outside, so these limits keep it in columns 1 to 80 and rows 2 to 25.
  // Refusing before CloseWindow leaves a window already open under this handle untouched.
  if (left < 2 || top < 3 || right > 79 || bottom > 24) return;
  CloseWindow(handle);
  WindowTable& table = Windows();
  const WindowColors& colors = params.Colors;
  const std::string frame = WindowFrameString(WindowType(params.Flags));

  HidePointer();
  // The old shadow has to go before Covered is saved, or it would come back with the covered
  // screen when this window closes.
  RemoveCurrentShadow();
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
  SaveFrameRect(w, w.Covered);
  DrawFrame(top - 1, left - 1, bottom + 1, right + 1, colors.FrameForeground,
            colors.FrameBackground, frame, true);
  ShowPointer();
  table.Current = handle;
  table.Stack[static_cast<std::size_t>(table.Count++)] = handle;
  DrawTitle(w);
  if (HasShadow(w)) DrawShadow(w);
}

void CloseWindow(int handle) {
  // Handle 0 closes the whole stack from the top down, so no window has to be brought forward
  // first.
  if (handle == 0) {
    WindowTable& table = Windows();
    while (table.Count > 0) CloseOne(table.Stack[static_cast<std::size_t>(table.Count - 1)]);
    return;
  }
  CloseOne(handle);
}

}  // namespace kx::inline toolkit
