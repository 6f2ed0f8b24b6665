#pragma once
// Reading the texts the programs wrote, line by line.

#include <string_view>

namespace fuzzing {

// The first line of `text` without its line feed; `text` keeps what follows it.
inline std::string_view nextLine(std::string_view& text) {
  const size_t feed = text.find('\n');
  const std::string_view line = text.substr(0, feed);
  text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
  return line;
}

inline bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace fuzzing
