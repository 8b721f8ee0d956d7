#pragma once
// The one record that every command shares, and the colours every screen is drawn in.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

struct ColorScheme {
  int Ink = 0;
  int Paper = 7;
  int BrightInk = 15;
  int SelectPaper = 9;
  int AccentInk = 4;
  int LabelInk = 14;
  int ShadowInk = 8;
};

struct AppState {
  std::string SelectedFile;  // bare name; empty when none is selected
  std::int16_t FileCount = 0;
  std::vector<std::string> FileList = {"", ""};  // entries 1 to FileCount; 0 unused
  std::string StartDate;  // the report period, MM-DD-YYYY, both days included
  std::string EndDate;
  std::int16_t CalendarDay = 0;
  std::array<std::int16_t, 43> CalendarGrid{};
  std::int16_t IsColor = 0;
  ColorScheme Colors;
};

AppState& App();

// Fills the scheme for a colour (1) or monochrome (0) display; any other flag changes nothing.
void LoadColorScheme(int isColor);

// The seven colour pairs: each makes its pair the current colours.
void SetNormalColors();    // Ink on Paper
void SetInverseColors();   // Paper on Ink
void SetValueColors();     // BrightInk on Ink
void SetLabelColors();     // LabelInk on Ink
void SetShadowColors();    // ShadowInk on Ink
void SetSelectedColors();  // BrightInk on SelectPaper
void SetAccentColors();    // AccentInk on Paper

}  // namespace kx
