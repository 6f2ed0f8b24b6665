#pragma once
// Cuts an MSP library into records. A record is a "Name: " line and every line after it up to
// the next "Name: " line or the end of the file; lines before the first record are skipped.
// Only one record's lines are held at a time.

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct LibraryLine {
  int number = 0;  // 1-based line number in the file
  std::string text;
};

struct RecordLines {
  std::vector<LibraryLine> lines;  // lines[0] is the Name line
};

inline bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
inline bool isNameLine(std::string_view line) { return startsWith(line, "Name: "); }
inline bool isNumPeaksLine(std::string_view line) {
  return startsWith(line, "Num peaks: ") || startsWith(line, "Num Peaks: ");
}

class LibraryScanner {
 public:
  explicit LibraryScanner(std::ifstream& in) : in_(in) {}
  // Reads the next record; false at the end of the file.
  bool next(RecordLines& record);
  int linesRead() const { return line_number_; }

 private:
  bool readLine(std::string& line);
  std::ifstream& in_;
  int line_number_ = 0;
  std::string pending_;
  bool has_pending_ = false;
};

}  // namespace velmora
