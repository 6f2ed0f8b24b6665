#pragma once
// Cuts an MSP library into records. A record is a "Name: " line and every line after it up to
// the next "Name: " line or the end of the text; lines before the first record are skipped.
// Lines are views into the library text; only the rare line that holds a carriage return
// inside is copied (with the carriage return turned into a blank).

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "library/peak.h"

namespace velmora {

// Lines longer than this (64 MiB) make their record faulty; they are never copied.
inline constexpr size_t kMaxLineLength = size_t{64} << 20;

struct LibraryLine {
  int64_t number = 0;  // 1-based line number in the file
  std::string_view text;
};

struct RecordLines {
  std::vector<LibraryLine> lines;  // lines[0] is the Name line
  // The peak lines a pass took right after the "Num peaks: " line, read, in order (they are
  // not in `lines`).
  std::vector<Peak> peaks;
  std::deque<std::string> patched;  // storage of the lines that had to be changed
  std::string_view raw;  // the record as in the file, every byte of its lines included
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
  // `lines_before`: the lines that precede `text` in the file, so that line numbers count from
  // the file's start when `text` is a piece of it that begins at a record.
  explicit LibraryScanner(std::string_view text, int64_t lines_before = 0)
      : text_(text), line_number_(lines_before) {}
  // Reads the next record; false at the end of the text.
  bool next(RecordLines& record);
  // The same, but the lines right after the record's first "Num peaks: " line that `passes`
  // takes are passed over: counted, not kept. passes(rest) is given the text from a line's
  // start on and returns the length of that line with its line feed, or 0 for a line it leaves
  // to the caller (then it and every line after it are kept).
  template <class Passes>
  bool next(RecordLines& record, Passes&& passes);
  int64_t linesRead() const { return line_number_; }

 private:
  bool readLine(RecordLines& record, std::string_view& line);
  template <class Passes>
  bool readRecord(RecordLines& record, Passes* passes);
  std::string_view text_;
  size_t at_ = 0;
  size_t line_begin_ = 0;  // where the line read last begins
  size_t pending_begin_ = 0;
  int64_t line_number_ = 0;
  std::string_view pending_;
  bool has_pending_ = false;
};

// ---- implementation ----

template <class Passes>
bool LibraryScanner::next(RecordLines& record, Passes&& passes) {
  return readRecord(record, &passes);
}

template <class Passes>
bool LibraryScanner::readRecord(RecordLines& record, Passes* passes) {
  record.lines.clear();
  record.peaks.clear();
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
  bool peaks_seen = false;
  while (readLine(record, line)) {
    if (isNameLine(line)) {
      pending_ = line;
      pending_begin_ = end = line_begin_;
      has_pending_ = true;
      break;
    }
    record.lines.push_back({line_number_, line});
    if (passes && !peaks_seen && isNumPeaksLine(line)) {
      peaks_seen = true;
      while (at_ < text_.size()) {
        const size_t length = (*passes)(text_.substr(at_));
        if (length == 0) break;
        at_ += length;
        ++line_number_;
      }
    }
  }
  record.raw = text_.substr(begin, end - begin);
  return true;
}

}  // namespace velmora
