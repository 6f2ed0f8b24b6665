#include "library/byte_words.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// At every length and position, and with bytes on both sides that differ from the one looked
// for by a single bit or by a borrow's reach: the word searches agree with a plain search.
TEST(ByteWords, FindWhatAPlainSearchFinds) {
  for (char c : {'"', '\n', '\t', '\0', '\xff'}) {
    for (size_t length = 0; length <= 20; ++length) {
      for (size_t at = 0; at <= length; ++at) {
        for (char fill : {'a', static_cast<char>(c + 1), static_cast<char>(c - 1), '\x80'}) {
          if (fill == c) continue;
          std::string text(length, fill);
          if (at < length) text[at] = c;
          SCOPED_TRACE(::testing::Message() << int(c) << " " << length << " " << at << " " << int(fill));
          EXPECT_EQ(holdsByte(text, c), at < length);
          if (length >= 8) {
            const uint64_t marks = bytesEqual(wordAt(text.data()), c);
            EXPECT_EQ(marks != 0, at < 8);
            if (at < 8) {
              EXPECT_EQ(firstMarked(marks), at);
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmora
