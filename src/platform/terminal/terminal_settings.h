#pragma once
// What the environment says about the terminal: its colours and its character set. What the
// terminal itself must prove (REP) is asked at start-up instead.

#include <string>

#include "platform/terminal/screen_renderer.h"

namespace kx::inline platform {

struct TerminalSettings {
  RendererOptions Renderer;
  bool InTmux = false;  // inside a tmux pane, whose status line takes a row of the window
  bool Monochrome() const { return Renderer.Colors == ColorMode::Mono; }
  // From TERM, COLORTERM, NO_COLOR, TMUX and the locale (LC_ALL, LC_CTYPE, LANG).
  static TerminalSettings FromEnvironment();
};

// Why TERM rules out a full screen (dumb, unset, or a terminfo entry that cannot place the
// cursor); empty when it does not. A TERM that terminfo does not know is trusted.
std::string CursorAddressingProblem();

// The character set of the user's locale, as nl_langinfo(CODESET) names it.
std::string LocaleCharset();

}  // namespace kx::inline platform
