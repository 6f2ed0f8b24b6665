#include "library/line_index.h"

#include <algorithm>

#include "core/ordered_pool.h"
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

namespace {

// Blocks counted by one thread at a time.
constexpr size_t kBlocksPerBatch = 256;

struct BlockBatch {
  size_t first = 0;  // block number
  std::vector<int64_t> feeds;
};

}  // namespace

void LineIndex::build(std::string_view text, size_t threads) {
  const size_t blocks = (text.size() + kBlockBytes - 1) / kBlockBytes;
  before_.assign(1, 0);
  before_.reserve(blocks + 1);
  size_t next_block = 0;
  runInOrder<BlockBatch>(
      std::max<size_t>(threads, 1), 2 * std::max<size_t>(threads, 1),
      [&](BlockBatch& batch) {
        if (next_block >= blocks) return false;
        batch.first = next_block;
        batch.feeds.resize(std::min(kBlocksPerBatch, blocks - next_block));
        next_block += batch.feeds.size();
        return true;
      },
      [&](BlockBatch& batch, size_t) {
        for (size_t k = 0; k < batch.feeds.size(); ++k)
          batch.feeds[k] = lineFeeds(text.substr((batch.first + k) * kBlockBytes, kBlockBytes));
      },
      [&](const BlockBatch& batch) {
        for (int64_t feeds : batch.feeds) before_.push_back(before_.back() + feeds);
        return true;
      },
      false);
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
