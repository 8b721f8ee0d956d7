#pragma once
// The colours every screen is drawn in: the scheme of the display, and its seven pairs.

namespace kx::inline dialogs {

struct Session;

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
void LoadColorScheme(Session& session, int isColor);

// The seven colour pairs: each makes its pair the current colours.
void SetNormalColors(Session& session);    // Ink on Paper
void SetInverseColors(Session& session);   // Paper on Ink
void SetValueColors(Session& session);     // BrightInk on Ink
void SetLabelColors(Session& session);     // LabelInk on Ink
void SetShadowColors(Session& session);    // ShadowInk on Ink
void SetSelectedColors(Session& session);  // BrightInk on SelectPaper
void SetAccentColors(Session& session);    // AccentInk on Paper

}  // namespace kx::inline dialogs
