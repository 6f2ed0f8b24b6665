#pragma once
// The line feeds of a library text, counted once by the run's threads, a count per block: the
// lines between two places of the text are then read off the counts instead of the bytes, so
// that the thread handing out the pieces of the library does not read it whole.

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

  // Counts the line feeds of `text` with `threads` threads.
  void build(std::string_view text, size_t threads);
  bool built() const { return !before_.empty(); }
  // The line feeds in [begin, end) of the text it was built for (of `text` itself when it was
  // not built).
  int64_t feedsBetween(std::string_view text, size_t begin, size_t end) const;

 private:
  std::vector<int64_t> before_;  // line feeds before each block; one more entry for the end
};

}  // namespace velmora
