#pragma once
// The whole text of a library, read once for the format check and the annotation: a regular
// file is mapped into memory (the page cache holds it, no copy is made), anything else is read
// into a buffer. A gzip-compressed file (known by its first bytes, whatever its name) is
// decompressed into the buffer.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

class LibraryText {
 public:
  LibraryText() = default;
  LibraryText(const LibraryText&) = delete;
  LibraryText& operator=(const LibraryText&) = delete;
  ~LibraryText();

  // False when the file cannot be opened, read or decompressed; failure() then says which.
  bool open(const std::string& path);
  std::string_view text() const { return {data_, size_}; }
  const char* failure() const { return failure_; }

 private:
  const char* data_ = "";
  size_t size_ = 0;
  void* mapping_ = nullptr;
  std::string buffer_;
  const char* failure_ = "can not open";

  bool decompressIfGzip();
};

}  // namespace velmora
