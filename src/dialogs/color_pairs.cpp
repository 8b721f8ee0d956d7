#include "dialogs/color_pairs.h"

#include "dialogs/app_state.h"
#include "dialogs/session.h"
#include "platform/pc.h"

namespace kx::inline dialogs {

void LoadColorScheme(Session& session, int isColor) {
  ColorScheme& c = session.App.Colors;
  if (isColor == 0) {
    c = ColorScheme{7, 0, 14, 7, 7, 14, 0};
  } else if (isColor == 1) {
    c = ColorScheme{0, 7, 15, 9, 4, 14, 8};
  }
}

void SetNormalColors(Session& session) {
  session.Pc.SetColors(session.App.Colors.Ink, session.App.Colors.Paper);
}
void SetInverseColors(Session& session) {
  session.Pc.SetColors(session.App.Colors.Paper, session.App.Colors.Ink);
}
void SetValueColors(Session& session) {
  session.Pc.SetColors(session.App.Colors.BrightInk, session.App.Colors.Ink);
}
void SetLabelColors(Session& session) {
  session.Pc.SetColors(session.App.Colors.LabelInk, session.App.Colors.Ink);
}
void SetShadowColors(Session& session) {
  session.Pc.SetColors(session.App.Colors.ShadowInk, session.App.Colors.Ink);
}
void SetSelectedColors(Session& session) {
  session.Pc.SetColors(session.App.Colors.BrightInk, session.App.Colors.SelectPaper);
}
void SetAccentColors(Session& session) {
  session.Pc.SetColors(session.App.Colors.AccentInk, session.App.Colors.Paper);
}

}  // namespace kx::inline dialogs
