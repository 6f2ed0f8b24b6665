#include "library/record_lines.h"

#include <cstring>

namespace velmora {

bool LibraryScanner::readLine(RecordLines& record, std::string_view& line) {
  if (at_ >= text_.size()) return false;
  line_begin_ = at_;
  const char* begin = text_.data() + at_;
  const size_t rest = text_.size() - at_;
  const void* feed = std::memchr(begin, '\n', rest);
  const size_t length = feed ? static_cast<size_t>(static_cast<const char*>(feed) - begin) : rest;
  at_ += feed ? length + 1 : length;
  ++line_number_;
  line = std::string_view(begin, length);
  // Lines of files written with CR LF endings are read without their carriage returns; a
  // carriage return inside a line separates like a blank, so no output line holds one.
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() <= kMaxLineLength && std::memchr(line.data(), '\r', line.size())) {
    std::string& copy = record.patched.emplace_back(line);
    for (char& c : copy)
      if (c == '\r') c = ' ';
    line = copy;
  }
  return true;
}

bool LibraryScanner::next(RecordLines& record) {
  record.lines.clear();
  std::string_view line;
  size_t begin = 0;
  if (has_pending_) {
    begin = pending_begin_;
    has_pending_ = false;
    // The pending line may live in the patched storage: keep it, drop the rest.
    while (record.patched.size() > 1) record.patched.pop_front();
    if (!record.patched.empty() && record.patched.front().data() != pending_.data())
      record.patched.clear();
    record.lines.push_back({line_number_, pending_});
  } else {
    record.patched.clear();
    while (true) {
      if (!readLine(record, line)) return false;
      if (isNameLine(line)) break;
    }
    begin = line_begin_;
    record.lines.push_back({line_number_, line});
  }
  size_t end = text_.size();
  while (readLine(record, line)) {
    if (isNameLine(line)) {
      pending_ = line;
      pending_begin_ = end = line_begin_;
      has_pending_ = true;
      break;
    }
    record.lines.push_back({line_number_, line});
  }
  record.raw = text_.substr(begin, end - begin);
  return true;
}

}  // namespace velmora
