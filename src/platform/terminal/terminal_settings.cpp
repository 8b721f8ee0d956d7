#include "platform/terminal/terminal_settings.h"

#include <curses.h>
#include <langinfo.h>
#include <locale.h>
#include <term.h>

#include <cstdlib>
#include <string_view>

namespace kx::inline platform {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool TerminalHasNoColour(std::string_view term) {
  if (term.empty() || term == "dumb" || EndsWith(term, "-m") || EndsWith(term, "-mono"))
    return true;
  for (std::string_view mono : {"vt52", "vt100", "vt102", "vt220", "vt320", "ansi-m"})
    if (term == mono) return true;
  return false;
}

// The locale name that decides LC_CTYPE, as setlocale would pick it.
std::string CtypeLocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (std::string value = Environment(name); !value.empty()) return value;
  return "C";
}

}  // namespace

std::string CursorAddressingProblem() {
  const std::string term = Environment("TERM");
  if (term.empty())
    return "TERM is not set: set it to the terminal's type (for example xterm-256color)";
  const std::string cannot =
      "this terminal (TERM=" + term + ") cannot place the cursor, which the full screen needs";
  if (term == "dumb") return cannot;
  int found = 0;
  // A hardcopy entry is found and refused; one not found (or generic) is trusted.
  if (setupterm(term.c_str(), -1, &found) != OK) return found == 1 ? cannot : "";
  TERMINAL* entry = cur_term;
  // tigetstr gives (char*)-1 for a name that is no string capability.
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool places = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(entry);
  return places ? "" : cannot;
}

std::string LocaleCharset() {
  if (locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr)) {
    std::string charset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return charset;
  }
  // A locale that is named but not installed: its name still says what the terminal expects.
  const std::string name = CtypeLocaleName();
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return "ANSI_X3.4-1968";
  return name.substr(dot + 1, name.find('@', dot) - dot - 1);
}

TerminalSettings TerminalSettings::FromEnvironment() {
  TerminalSettings settings;
  const std::string term = Environment("TERM");
  const std::string colorTerm = Environment("COLORTERM");
  if (!Environment("NO_COLOR").empty() || TerminalHasNoColour(term)) {
    settings.Renderer.Colors = ColorMode::Mono;
  } else if (colorTerm == "truecolor" || colorTerm == "24bit") {
    settings.Renderer.Colors = ColorMode::TrueColor;
  }
  settings.Renderer.Charset = LocaleCharset();
  settings.InTmux = !Environment("TMUX").empty();
  return settings;
}

}  // namespace kx::inline platform
