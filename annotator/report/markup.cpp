/*
 * Turns text and numbers into strings for the page, escaping character by character and formatting
 * through printf rules.
 */
#include "report/markup.h"

#include <cstdio>

namespace velmora {

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string number(const char* format, double value) {
  char buf[64];
  // The format must take exactly one double; a result longer than 63 characters is cut off.
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

}  // namespace velmora
