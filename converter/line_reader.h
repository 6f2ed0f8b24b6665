// Reads a text file line by line and knows the byte position after each line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trascon {

class LineReader {
 public:
  explicit LineReader(const std::string& path);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  bool isOpen() const { return fd_ >= 0; }
  // Next line without its line feed and without a carriage return before it.
  bool next(std::string& line);
  // The same without a copy: the view holds until the next call.
  bool next(std::string_view& line);
  // Byte position where the line after the last one read begins.
  std::int64_t position() const { return position_; }
  // True when reading stopped at the end of the file rather than on a read error.
  bool reachedEnd() const { return at_end_ && !failed_; }
  // The system's reason when a read failed, else empty.
  std::string readError() const;

 private:
  // Reads more of the file behind what is buffered; false at its end or on an error.
  bool fill();

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // the unread part of the buffer
  std::size_t end_ = 0;
  std::int64_t position_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace trascon
