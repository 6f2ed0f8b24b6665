#pragma once
// Cuts a library text into pieces of whole records, for records to be read by several threads:
// each piece begins where a record begins (the first at the start of the text) and knows how
// many lines and records come before it, so that a scanner over the piece numbers lines and
// records as one over the whole text would.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/line_index.h"

namespace velmora {

// True when the line, as it stands in the file (carriage returns included), is read as a
// "Name: " line, the start of a record.
bool startsRecord(std::string_view raw_line);

struct RecordPiece {
  std::string_view text;
  int64_t lines_before = 0;  // lines of the file before the piece
  // When the pieces count records: the 0-based ordinal of the piece's first record and the
  // records that begin in the piece.
  long long first_record = 0;
  long long records = 0;
};

class RecordPieces {
 public:
  // `piece_bytes`: a piece ends at the first record that begins this far after its start.
  // With `threads`, that is the most: the pieces are then small enough that each thread gets
  // several, and they grow smaller towards the end, so that the threads end together.
  // Counting the records of every piece reads the whole text once more. `lines_before`: the
  // lines of the file before the text. With `index` (built for this text) the lines of a
  // piece are read off it; without, they are counted.
  RecordPieces(std::string_view text, size_t piece_bytes, bool count_records = true,
               int64_t lines_before = 0, size_t threads = 0, const LineIndex* index = nullptr)
      : text_(text), piece_bytes_(piece_bytes), count_records_(count_records),
        threads_(threads), index_(index), lines_(lines_before) {}
  // The lines are not counted from here on: every piece then gives the lines before the text
  // as its lines_before, for a caller that counts the pieces' lines itself.
  void leaveLinesUncounted() { count_lines_ = false; }
  // The next piece; false at the end of the text.
  bool next(RecordPiece& piece);
  // Lines of the file up to the end of the text, once next() was false.
  int64_t linesRead() const { return lines_; }

 private:
  std::string_view text_;
  size_t piece_bytes_;
  bool count_records_;
  size_t threads_;
  const LineIndex* index_;
  bool count_lines_ = true;
  size_t at_ = 0;
  int64_t lines_ = 0;
  long long records_ = 0;
};

}  // namespace velmora
