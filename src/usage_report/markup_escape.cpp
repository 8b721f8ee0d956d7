/*
 * Builds the escaped text in one pass over the input, so an ampersand it adds is not escaped
 * again, though input already escaped is: &amp; becomes &amp;amp;.
 */
#include "usage_report/markup_escape.h"

namespace kx::usage_report {

std::string EscapeMarkup(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace kx::usage_report
