#pragma once
// The whole text of a library, read once for the format check and the annotation: a regular
// file is mapped into memory (the page cache holds it, no copy is made), anything else is read
// into a buffer. A gzip-compressed file (known by its first bytes, whatever its name) is
// decompressed into the buffer. The buffer grows in place, so that a text of n bytes takes n
// bytes of memory; a text that does not fit is refused with a message, never an abort. "-" is standard input. A UTF-8 byte-order mark at the start is
// left out of the text; UTF-16 text is refused. A part line at the top (a part that
// velmora-split cut, see part_line.h) is taken off the text and sets where line numbers start.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "library/line_index.h"
#include "library/part_line.h"

namespace velmora {

// Text read from a pipe or decompressed: an anonymous mapping that grows in place (mremap),
// so that n bytes of text take n bytes, not the two or three times n of a copy that doubles.
class GrowingText {
 public:
  GrowingText() = default;
  GrowingText(const GrowingText&) = delete;
  GrowingText& operator=(const GrowingText&) = delete;
  ~GrowingText();
  // Room for at least `more` bytes at end(); false when the system gives no more memory.
  bool reserve(size_t more);
  char* end() { return data_ + size_; }
  size_t room() const { return capacity_ - size_; }
  void grow(size_t n) { size_ += n; }
  const char* data() const { return data_ ? data_ : ""; }
  size_t size() const { return size_; }
  void release();
  void swap(GrowingText& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

class LibraryText {
 public:
  LibraryText() = default;
  LibraryText(const LibraryText&) = delete;
  LibraryText& operator=(const LibraryText&) = delete;
  ~LibraryText();

  // False when the file cannot be opened, read or decompressed, or is UTF-16; failure() then
  // says which.
  bool open(const std::string& path);
  // False when the regular file read changed size or modification time since it was opened
  // (always true for other inputs).
  bool unchanged() const;
  std::string_view text() const { return {data_, size_}; }
  const char* failure() const { return failure_; }
  // The part line, when the library is a part of a split one.
  const std::optional<PartLine>& part() const { return part_; }
  // Lines of the whole library before this text: the scanners number lines from there.
  int64_t linesBefore() const { return part_ ? part_->lines_before : 0; }
  // Gives back the mapped pages of the text before `offset` (rounded down to a page), which a
  // pass has read for the last time: the unmapping at the end (about 3 ms for 60 MB) is then
  // done meanwhile. The text stays the same: a page read again is mapped again from the file.
  // Text read from a pipe or decompressed keeps its memory.
  void dropPagesBefore(size_t offset) const;
  // The text's line feeds by block, as the first pass over it counted them, for the passes
  // after it that cut it in pieces.
  void takeLineIndex(LineIndex&& index) { lines_ = std::move(index); }
  const LineIndex& lineIndex() const { return lines_; }

 private:
  const char* data_ = "";
  size_t size_ = 0;
  void* mapping_ = nullptr;
  size_t mapping_size_ = 0;
  GrowingText buffer_;
  const char* failure_ = "can not open";
  std::string failure_text_;
  int file_ = -1;  // the regular file read, kept open to see whether it changes
  long long file_size_ = 0;
  long long file_mtime_ns_ = 0;
  std::optional<PartLine> part_;
  std::string part_failure_;
  LineIndex lines_;

  bool readWhole(int fd);
  bool decompressIfGzip();
  bool outOfMemory(const char* what, size_t bytes);
  bool checkEncoding();
  bool readPart();
};

}  // namespace velmora
