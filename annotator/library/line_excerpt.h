#pragma once
// The part of an input line a message repeats: at most 200 characters, then an ellipsis.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr size_t kMaxLineExcerpt = 200;

inline std::string lineExcerpt(std::string_view text) {
  if (text.size() <= kMaxLineExcerpt) return std::string(text);
  return std::string(text.substr(0, kMaxLineExcerpt)) + "...";
}

}  // namespace velmora
