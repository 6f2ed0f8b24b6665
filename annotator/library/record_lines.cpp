#include "library/record_lines.h"

#include <cstdint>
#include <cstring>

#include "library/byte_words.h"

namespace velmora {

namespace {

// Where the line at `begin` ends (its line feed, or `rest`), and whether a carriage return lies
// before that: one pass, eight bytes at a time, as most lines are short peak lines.
size_t lineEnd(const char* begin, size_t rest, bool& carriage_return) {
  size_t i = 0;
  if constexpr (kByteWords) {
    while (i + 8 <= rest) {
      const uint64_t w = wordAt(begin + i);
      const uint64_t marks = bytesEqual(w, '\n') | bytesEqual(w, '\r');
      if (!marks) {
        i += 8;
        continue;
      }
      i += firstMarked(marks);
      if (begin[i] == '\n') return i;
      carriage_return = true;
      ++i;
    }
  }
  for (; i < rest && begin[i] != '\n'; ++i)
    if (begin[i] == '\r') carriage_return = true;
  return i;
}

}  // namespace

bool LibraryScanner::readLine(RecordLines& record, std::string_view& line) {
  if (at_ >= text_.size()) return false;
  line_begin_ = at_;
  const char* begin = text_.data() + at_;
  const size_t rest = text_.size() - at_;
  bool carriage_return = false;
  const size_t length = lineEnd(begin, rest, carriage_return);
  at_ += length < rest ? length + 1 : length;
  ++line_number_;
  line = std::string_view(begin, length);
  // Lines of files written with CR LF endings are read without their carriage returns; a
  // carriage return inside a line separates like a blank, so no output line holds one.
  if (!carriage_return) return true;
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() <= kMaxLineLength && std::memchr(line.data(), '\r', line.size())) {
    std::string& copy = record.patched.emplace_back(line);
    for (char& c : copy)
      if (c == '\r') c = ' ';
    line = copy;
  }
  return true;
}

namespace {
struct KeepsEveryLine {
  size_t operator()(std::string_view) const { return 0; }
};
}  // namespace

bool LibraryScanner::next(RecordLines& record) {
  return readRecord<KeepsEveryLine>(record, nullptr);
}

}  // namespace velmora
