/*
 * Holds the two colour schemes and turns the shared one into current colours; a new scheme shows
 * only in what is drawn after the next pair is set.
 */
#include "dialogs/color_pairs.h"

#include "dialogs/app_state.h"
#include "platform/pc.h"

namespace kx::inline dialogs {

void LoadColorScheme(int isColor) {
  ColorScheme& c = App().Colors;
  if (isColor == 0) {
    // Values follow the field order of ColorScheme, so a field inserted there shifts the meaning
    // of both lists.
    c = ColorScheme{7, 0, 14, 7, 7, 14, 0};
  } else if (isColor == 1) {
    c = ColorScheme{0, 7, 15, 9, 4, 14, 8};
  }
}

void SetNormalColors() { SetColors(App().Colors.Ink, App().Colors.Paper); }
void SetInverseColors() { SetColors(App().Colors.Paper, App().Colors.Ink); }
void SetValueColors() { SetColors(App().Colors.BrightInk, App().Colors.Ink); }
void SetLabelColors() { SetColors(App().Colors.LabelInk, App().Colors.Ink); }
void SetShadowColors() { SetColors(App().Colors.ShadowInk, App().Colors.Ink); }
void SetSelectedColors() { SetColors(App().Colors.BrightInk, App().Colors.SelectPaper); }
void SetAccentColors() { SetColors(App().Colors.AccentInk, App().Colors.Paper); }

}  // namespace kx::inline dialogs
