// Reads a text file line by line and knows the byte position after each line.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace trascon {

class LineReader {
 public:
  explicit LineReader(const std::string& path) : stream_(path, std::ios::binary) {}
  bool isOpen() const { return stream_.is_open(); }
  // Next line without its line feed and without a carriage return before it.
  bool next(std::string& line);
  // Byte position where the line after the last one read begins.
  std::int64_t position() const { return position_; }
  // True when reading stopped at the end of the file rather than on a read error.
  bool reachedEnd() const { return stream_.eof() && !stream_.bad(); }

 private:
  std::ifstream stream_;
  std::int64_t position_ = 0;
};

}  // namespace trascon
