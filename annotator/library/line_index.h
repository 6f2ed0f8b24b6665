#pragma once
// The line feeds of a library text, counted once by the threads of the pass that reads it first
// (the format check), a count per block: the lines between two places of the text are then read
// off the counts instead of the bytes, so that the thread handing out the pieces of the library
// to a later pass does not read it whole.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

// The line feeds of a text, eight bytes at a time.
int64_t lineFeeds(std::string_view text);

class LineIndex {
 public:
  static constexpr size_t kBlockBytes = 4096;

  // Built from counts made piece by piece, as a pass over the text goes: start() for a text of
  // `size` bytes, add() for every piece in any order, finish() once all are in.
  void start(size_t size);
  // The line feeds of [begin, end) of `text` by block, one count per block the piece touches
  // (of its part of that block), for add().
  static void countBlocks(std::string_view text, size_t begin, size_t end,
                          std::vector<int64_t>& feeds);
  void add(size_t begin, const std::vector<int64_t>& feeds);
  void finish();
  bool built() const { return !before_.empty(); }
  // The line feeds in [begin, end) of the text it was built for (of `text` itself when it was
  // not built).
  int64_t feedsBetween(std::string_view text, size_t begin, size_t end) const;

 private:
  std::vector<int64_t> before_;  // line feeds before each block; one more entry for the end
  std::vector<int64_t> building_;  // the line feeds of each block, while it is built by pieces
};

}  // namespace velmora
