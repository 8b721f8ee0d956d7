#pragma once
// The colours every screen is drawn in: the scheme of the display, and its seven pairs.

namespace kx::inline dialogs {

struct ColorScheme {
  int Ink = 0;
  int Paper = 7;
  int BrightInk = 15;
  int SelectPaper = 9;
  int AccentInk = 4;
  int LabelInk = 14;
  int ShadowInk = 8;
};

// Fills the application's scheme for a colour (1) or monochrome (0) display; any other flag
// changes nothing.
void LoadColorScheme(int isColor);

// The seven colour pairs: each makes its pair the current colours.
void SetNormalColors();    // Ink on Paper
void SetInverseColors();   // Paper on Ink
void SetValueColors();     // BrightInk on Ink
void SetLabelColors();     // LabelInk on Ink
void SetShadowColors();    // ShadowInk on Ink
void SetSelectedColors();  // BrightInk on SelectPaper
void SetAccentColors();    // AccentInk on Paper

}  // namespace kx::inline dialogs
