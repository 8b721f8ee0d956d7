#pragma once
// The Select Data File command: a scrolling list of the catalogue's names.

#include "toolkit/key.h"

namespace kx::inline dialogs {

// Opens the chooser over the main screen and shows the chosen name in the status line.
void SelectDataFile();
// Re-scans the data directory, lets the user pick a name and stores it in SelectedFile.
// There is no way out without a choice.
void ChooseDataFile();

struct ChooserMouse {
  Key Button;          // the key of a clicked button, no key for none
  int ClickedRow = 0;  // the list row clicked (12 to 15), 0 for none
};
// One look at the mouse for the chooser.
ChooserMouse PollChooserMouse();

}  // namespace kx::inline dialogs
