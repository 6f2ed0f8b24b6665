#include "library/record_lines.h"

namespace velmora {

bool LibraryScanner::readLine(std::string& line) {
  if (!std::getline(in_, line)) return false;
  ++line_number_;
  // Lines of files written with CR LF endings are read without their carriage return.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool LibraryScanner::next(RecordLines& record) {
  record.lines.clear();
  std::string line;
  if (has_pending_) {
    has_pending_ = false;
    record.lines.push_back({line_number_, std::move(pending_)});
  } else {
    while (true) {
      if (!readLine(line)) return false;
      if (isNameLine(line)) break;
    }
    record.lines.push_back({line_number_, std::move(line)});
  }
  while (readLine(line)) {
    if (isNameLine(line)) {
      pending_ = std::move(line);
      has_pending_ = true;
      break;
    }
    record.lines.push_back({line_number_, std::move(line)});
  }
  return true;
}

}  // namespace velmora
