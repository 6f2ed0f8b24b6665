#include "line_reader.h"

namespace trascon {

bool LineReader::next(std::string& line) {
  if (!std::getline(stream_, line)) return false;
  position_ += static_cast<std::int64_t>(line.size()) + (stream_.eof() ? 0 : 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace trascon
