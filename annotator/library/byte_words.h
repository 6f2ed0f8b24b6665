#pragma once
// Text read eight bytes at a time, as little-endian words: where a byte of a given value first
// stands, without a branch per byte. Where words are not little-endian, callers go byte by byte.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmora {

inline constexpr bool kByteWords = std::endian::native == std::endian::little;
inline constexpr uint64_t kEveryByte = 0x0101010101010101u;

inline uint64_t wordAt(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The high bit of each byte of w that equals c. A borrow can also mark a byte above a true one,
// so only the lowest mark is sure, which is the one a search wants.
inline uint64_t bytesEqual(uint64_t w, char c) {
  const uint64_t x = w ^ (kEveryByte * static_cast<unsigned char>(c));
  return (x - kEveryByte) & ~x & (kEveryByte * 0x80);
}

// The position in the word of its lowest marked byte.
inline size_t firstMarked(uint64_t marks) { return static_cast<size_t>(std::countr_zero(marks)) / 8; }

// Whether byte c stands in the text (short texts, such as peak lines, mostly).
inline bool holdsByte(std::string_view text, char c) {
  if (kByteWords && text.size() >= 8) {
    for (size_t i = 0; i + 8 <= text.size(); i += 8)
      if (bytesEqual(wordAt(text.data() + i), c)) return true;
    // The last eight bytes, overlapping those already read, in place of a loop over the rest.
    return bytesEqual(wordAt(text.data() + text.size() - 8), c) != 0;
  }
  for (char t : text)
    if (t == c) return true;
  return false;
}

}  // namespace velmora
