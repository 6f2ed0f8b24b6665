#include "library/record_pieces.h"

#include <string.h>  // memmem

#include <algorithm>

#include "library/record_lines.h"

namespace velmora {

bool startsRecord(std::string_view raw_line) {
  while (!raw_line.empty() && raw_line.back() == '\r') raw_line.remove_suffix(1);
  if (raw_line.size() < 6 || raw_line.substr(0, 5) != "Name:") return false;
  // The reader turns a carriage return inside a line into a blank, except in the over-long
  // lines that it leaves alone.
  return raw_line[5] == ' ' || (raw_line[5] == '\r' && raw_line.size() <= kMaxLineLength);
}

namespace {

std::string_view lineAt(std::string_view text, size_t at) {
  const size_t end = text.find('\n', at);
  return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

// The next line start after `at` whose line begins with "Name:"; the text's size if none.
size_t nextCandidate(std::string_view text, size_t at) {
  static constexpr char kNeedle[] = "\nName:";
  const void* hit = ::memmem(text.data() + at, text.size() - at, kNeedle, sizeof kNeedle - 1);
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) + 1 : text.size();
}

}  // namespace

bool RecordPieces::next(RecordPiece& piece) {
  const size_t size = text_.size();
  if (at_ >= size) return false;
  const size_t begin = at_;
  size_t bytes = piece_bytes_;
  if (threads_ > 0) {
    // A share of what is left: several pieces a thread, down to a few records at the end (a
    // sixteenth of the largest piece, so that a piece is never mostly the cost of handing it on).
    const size_t least = std::max(size_t{4} << 10, piece_bytes_ / 16);
    constexpr size_t kPiecesPerThread = 8;
    bytes = std::clamp((size - begin) / (threads_ * kPiecesPerThread), least,
                       std::max(piece_bytes_, least));
  }
  const size_t target = begin + std::max<size_t>(bytes, 1);
  long long records = 0;
  size_t end = size;
  // Without counting, the search for the piece's end starts at the line that holds `target`.
  size_t from = begin;
  if (!count_records_ && target < size) from = text_.rfind('\n', target - 1) + 1;
  for (size_t line = from; line < size; line = nextCandidate(text_, line)) {
    if (!startsRecord(lineAt(text_, line))) continue;
    if (line >= target) {
      end = line;
      break;
    }
    ++records;
  }
  piece.text = text_.substr(begin, end - begin);
  piece.lines_before = lines_;
  if (!count_records_) records = 0;
  piece.first_record = records_;
  piece.records = records;
  if (count_lines_) {
    lines_ += index_ ? index_->feedsBetween(text_, begin, end) : lineFeeds(piece.text);
    if (end == size && text_.back() != '\n') ++lines_;
  }
  records_ += records;
  at_ = end;
  return true;
}

}  // namespace velmora
