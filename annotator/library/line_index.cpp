#include "library/line_index.h"

#include <algorithm>

#include "library/byte_words.h"

namespace velmora {

int64_t lineFeeds(std::string_view text) {
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  constexpr uint64_t kFeeds = kEveryByte * '\n';
  int64_t count = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    const uint64_t x = wordAt(text.data() + i) ^ kFeeds;  // a zero byte where a line feed was
    // The high bit of every zero byte, and of no other (no carry crosses a byte), so that they
    // can be counted (bytesEqual marks only the first one surely).
    const uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
    count += static_cast<int64_t>(((zero >> 7) * kEveryByte) >> 56);
  }
  for (; i < text.size(); ++i) count += text[i] == '\n';
  return count;
}

void LineIndex::start(size_t size) {
  before_.clear();
  building_.assign((size + kBlockBytes - 1) / kBlockBytes, 0);
}

void LineIndex::countBlocks(std::string_view text, size_t begin, size_t end,
                            std::vector<int64_t>& feeds) {
  feeds.clear();
  for (size_t at = begin; at < end;) {
    const size_t block_end = std::min(end, (at / kBlockBytes + 1) * kBlockBytes);
    feeds.push_back(lineFeeds(text.substr(at, block_end - at)));
    at = block_end;
  }
}

void LineIndex::add(size_t begin, const std::vector<int64_t>& feeds) {
  const size_t first = begin / kBlockBytes;
  for (size_t k = 0; k < feeds.size(); ++k) building_[first + k] += feeds[k];
}

void LineIndex::finish() {
  before_.assign(1, 0);
  before_.reserve(building_.size() + 1);
  for (int64_t feeds : building_) before_.push_back(before_.back() + feeds);
  building_ = {};
}

int64_t LineIndex::feedsBetween(std::string_view text, size_t begin, size_t end) const {
  if (!built()) return lineFeeds(text.substr(begin, end - begin));
  // The whole blocks inside [begin, end) from the counts, the rest from the bytes.
  const size_t first = (begin + kBlockBytes - 1) / kBlockBytes;
  const size_t last = end / kBlockBytes;
  if (first >= last) return lineFeeds(text.substr(begin, end - begin));
  return lineFeeds(text.substr(begin, first * kBlockBytes - begin)) + before_[last] -
         before_[first] + lineFeeds(text.substr(last * kBlockBytes, end - last * kBlockBytes));
}

}  // namespace velmora
