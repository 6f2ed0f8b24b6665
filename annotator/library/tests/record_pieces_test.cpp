#include "library/record_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/record_lines.h"

namespace velmora {
namespace {

// What a scanner reads: every record's raw text and its lines with their numbers.
struct Scanned {
  std::vector<std::string> raw;
  std::vector<std::vector<std::pair<int64_t, std::string>>> lines;
  int64_t lines_read = 0;
};

void scanInto(std::string_view text, int64_t lines_before, Scanned& out) {
  LibraryScanner scanner(text, lines_before);
  RecordLines record;
  while (scanner.next(record)) {
    out.raw.emplace_back(record.raw);
    auto& lines = out.lines.emplace_back();
    for (const LibraryLine& l : record.lines) lines.emplace_back(l.number, std::string(l.text));
  }
  out.lines_read = scanner.linesRead();
}

// The line index as a pass makes it: the text cut at every `piece_bytes` (across the blocks'
// borders), the pieces counted and added last first.
LineIndex indexByPieces(std::string_view text, size_t piece_bytes) {
  LineIndex index;
  index.start(text.size());
  std::vector<int64_t> feeds;
  for (size_t end = text.size(); end > 0;) {
    const size_t begin = end > piece_bytes ? end - piece_bytes : 0;
    LineIndex::countBlocks(text, begin, end, feeds);
    index.add(begin, feeds);
    end = begin;
  }
  index.finish();
  return index;
}

TEST(RecordPieces, ScanningThePiecesReadsWhatScanningTheWholeTextReads) {
  const std::vector<std::string> texts = {
      "",
      "\n\n",
      "no record here\n",
      "Name: A/2\nNum peaks: 1\n100 1\n",
      "header\n#x\nName: A/2\nNum peaks: 1\n100 1\n\nName: B/1\n200 2\nName: C/3\n300 3",
      // Carriage returns: CR LF endings, a CR that the reader turns into a blank (a record),
      // CRs only at the end (no record), "Name:" without its blank (no record).
      "Name: A/2\r\n1 1\r\nName:\rB/2\r\n2 2\r\nName:\r\r\nName:\n3 3\nName:  C\n",
      "x\nName: A\nName: B\nName: C\nName: D\nName: E\nName: F\n",
      "Name: A\n" + std::string(300, 'p') + "\nXName: not\n Name: not\nName: B\n",
      // Bytes next to the line feed's value and with the high bit set, counted as no line.
      [] {
        std::string t = "Name: A\n";
        const std::string odd = "\x8a\x0b\x09\xff\n\n\x7f\x80\x0a\x8b\xf5";
        for (int i = 0; i < 40; ++i) t += odd.substr(0, 9 + i % 3);
        return t + "Name: B\nx";
      }(),
      // Many blocks of the line index, with records and line feeds on both sides of their
      // borders.
      [] {
        std::string t;
        for (int i = 0; t.size() < 5 * LineIndex::kBlockBytes + 77; ++i)
          t += "Name: R" + std::to_string(i) + "/2\nNum peaks: 2\n100 1\n" +
               std::string(static_cast<size_t>(i % 300), 'q') + "\n200 2\n\n";
        return t;
      }(),
  };
  for (const std::string& text : texts) {
    Scanned whole;
    scanInto(text, 0, whole);
    for (size_t piece_bytes : {size_t{1}, size_t{5}, size_t{17}, size_t{64}, size_t{1} << 20})
    for (bool count : {true, false})
    for (size_t threads : {0, 3})
    for (bool indexed : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(text.substr(0, 80))
                                        << ", pieces of " << piece_bytes << (count ? ", counted" : "")
                                        << ", threads " << threads << (indexed ? ", indexed" : ""));
      LineIndex index;
      if (indexed) index = indexByPieces(text, 977 * (threads + 1));
      RecordPieces pieces(text, piece_bytes, count, 0, threads, indexed ? &index : nullptr);
      RecordPiece piece;
      Scanned joined;
      long long records = 0;
      size_t bytes = 0;
      while (pieces.next(piece)) {
        EXPECT_EQ(piece.text.data(), text.data() + bytes);
        const size_t before = joined.raw.size();
        scanInto(piece.text, piece.lines_before, joined);
        if (count) {
          EXPECT_EQ(piece.first_record, records);
          EXPECT_EQ(static_cast<long long>(joined.raw.size() - before), piece.records);
        }
        records += piece.records;
        bytes += piece.text.size();
      }
      EXPECT_EQ(bytes, text.size());
      EXPECT_EQ(joined.raw, whole.raw);
      EXPECT_EQ(joined.lines, whole.lines);
      EXPECT_EQ(pieces.linesRead(), whole.lines_read);
    }
  }
}

// The lines between any two places, read off the counts made piece by piece, are those of the
// bytes.
TEST(LineIndex, CountsBetweenAnyTwoPlacesAreThoseOfTheBytes) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += std::string(static_cast<size_t>(i % 23), 'x') + "\n";
  for (size_t piece_bytes : {size_t{1}, size_t{1000}, LineIndex::kBlockBytes, size_t{5000},
                             text.size()}) {
    const LineIndex index = indexByPieces(text, piece_bytes);
    ASSERT_TRUE(index.built());
    for (size_t begin = 0; begin < text.size(); begin += 997)
      for (size_t end = begin; end <= text.size(); end += 1231)
        ASSERT_EQ(index.feedsBetween(text, begin, end),
                  std::count(text.begin() + static_cast<std::ptrdiff_t>(begin),
                             text.begin() + static_cast<std::ptrdiff_t>(end), '\n'))
            << begin << " " << end;
    EXPECT_EQ(index.feedsBetween(text, 0, text.size()), 3000);
  }
}

}  // namespace
}  // namespace velmora
