#include "library/record_lines.h"

namespace velmora {

bool LibraryScanner::readLine(std::string& line) {
  if (!std::getline(in_, line)) return false;
  ++line_number_;
  // Lines of files written with CR LF endings are read without their carriage returns; a
  // carriage return inside a line separates like a blank, so no output line holds one.
  while (!line.empty() && line.back() == '\r') line.pop_back();
  for (char& c : line)
    if (c == '\r') c = ' ';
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
