#pragma once
// The library read while the run loads its tables: LibraryText::open and the line count on a
// thread of their own, taken up by the format check. Only a regular file is read ahead: reading
// a pipe could wait for a writer, and a run that ends early (its tables did not load) must not
// wait for it.

#include <cstddef>
#include <future>
#include <optional>
#include <string>

namespace velmora {

class LibraryText;

struct ReadAheadResult {
  bool opened = false;   // what LibraryText::open gave
  bool indexed = false;  // the lines counted (not for want of memory)
};

class LibraryReadAhead {
 public:
  // Starts reading `path` into `library` (which must outlive this) when it is a regular file and
  // a thread can be had; `threads` count the lines.
  LibraryReadAhead(LibraryText& library, const std::string& path, size_t threads);
  LibraryReadAhead(const LibraryReadAhead&) = delete;
  LibraryReadAhead& operator=(const LibraryReadAhead&) = delete;
  // Waits for the reading when it was not taken up.
  ~LibraryReadAhead();
  // Waits for the reading; none when it did not start.
  std::optional<ReadAheadResult> wait();

 private:
  std::future<ReadAheadResult> reading_;
};

}  // namespace velmora
