#pragma once
// What the environment says about the terminal: its colours and its character set. What the
// terminal itself must prove (REP) is asked at start-up instead.

#include <string>

#include "platform/terminal/screen_renderer.h"

namespace kx::platform {

struct TerminalSettings {
  RendererOptions Renderer;
  bool Monochrome() const { return Renderer.Colors == ColorMode::Mono; }
  // From TERM, COLORTERM, NO_COLOR and the locale (LC_ALL, LC_CTYPE, LANG).
  static TerminalSettings FromEnvironment();
};

// The character set of the user's locale, as nl_langinfo(CODESET) names it.
std::string LocaleCharset();

}  // namespace kx::platform
