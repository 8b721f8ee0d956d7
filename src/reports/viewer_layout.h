#pragma once
// Where the detailed viewer's parts stand on the screen: one layout that draws the viewer,
// writes its entries and tells where a click lands.

#include "toolkit/window.h"

namespace kx {

struct ViewerLayout {
  Rect Inside;   // the window's inside; its frame lies one cell outside
  Rect Covered;  // the frame and the window's shadow
  Rect UpArrows;
  Rect DownArrows;
  Rect OkButton;
  Rect Heading;        // the file and its total, centred
  Rect PageIndicator;  // " 1 of 3 ", from its left
  Rect Entries;        // one row for each entry of a page, from the first column written
  // Columns of an entry's parts: the start date and time, the stop date and time, the length.
  int StartDateColumn, StartTimeColumn, StopDateColumn, StopTimeColumn, LengthColumn;
  // The columns a row's blanking covers: start, stop and length.
  int StartWidth, StopWidth, LengthWidth;
};

inline constexpr ViewerLayout kViewerLayout = {
    .Inside = {6, 21, 22, 57},
    .Covered = {5, 20, 24, 60},
    .UpArrows = {6, 21, 6, 22},
    .DownArrows = {6, 56, 6, 57},
    .OkButton = {22, 36, 22, 41},
    .Heading = {6, 21, 6, 56},
    .PageIndicator = {22, 21, 22, 35},
    .Entries = {11, 22, 20, 56},
    .StartDateColumn = 22,
    .StartTimeColumn = 28,
    .StopDateColumn = 36,
    .StopTimeColumn = 42,
    .LengthColumn = 49,
    .StartWidth = 11,
    .StopWidth = 11,
    .LengthWidth = 8,
};

// Entries on a page: one a row.
inline constexpr int kEntriesPerPage = kViewerLayout.Entries.Bottom - kViewerLayout.Entries.Top + 1;
static_assert(kEntriesPerPage == 10, "the viewer shows ten entries a page");

}  // namespace kx
