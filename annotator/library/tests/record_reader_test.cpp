// Reading one record: the fields of the Name and Comment lines, the stored intensities
// (64-bit, truncated plus one), the peak texts, and the written form of every peak line,
// also for records that mix annotated and plain peak lines or have no peaks at all.

#include <gtest/gtest.h>

#include <random>

#include "annotation/glyco_annotation.h"
#include "annotation/plain_annotation.h"
#include "annotation/record_writer.h"
#include "annotation/statistics.h"
#include "library/record_fields.h"
#include "library/record_lines.h"
#include "library/record_reader.h"
#include "pipeline/annotate_library.h"
#include "library/spectrum_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

RecordLines linesOf(const std::vector<std::string>& texts) {
  RecordLines lines;
  int n = 0;
  for (const auto& t : texts) lines.lines.push_back({++n, t});
  return lines;
}

// The record keeps views into its lines, which therefore live as long as it.
struct Read {
  std::vector<std::string> texts;
  RecordLines lines;
  SpectrumRecord r;
  AnnotatorContext ctx;
  explicit Read(std::vector<std::string> record_texts) : texts(std::move(record_texts)) {
    testing::loadShippedDictionaries(ctx);
    lines = linesOf(texts);
    size_t peak_start = 0;
    readRecordHeader(lines, r, ctx, peak_start);
    readRecordPeaks(lines, peak_start, r);
  }
};

TEST(RecordReader, NameAndCommentFields) {
  Read a({"Name: PEPTIDEK/2", "Comment: Mods=0 Parent=45.5", "Num peaks: 0"});
  EXPECT_EQ(a.r.sequence, "PEPTIDEK");
  EXPECT_EQ(a.r.charge, 2);
  EXPECT_EQ(a.r.mods, "0");
  EXPECT_DOUBLE_EQ(a.r.precursor_mz, 45.5);
  EXPECT_EQ(a.r.comment_line_index, 2);

  Read b({"Name: PEPTIDEK/-2_1(4,T,Phospho)", "Comment: Mods=0", "Num peaks: 0"});
  EXPECT_EQ(b.r.charge, -2);
  EXPECT_EQ(b.r.mods, "1(4,T,Phospho)");
  EXPECT_DOUBLE_EQ(b.r.precursor_mz, 0.0);

  // A Mods= value at the end of the line runs to the end of the line.
  Read c({"Name: PEPTIDEK/2", "Comment: Parent=300.1 Mods=1/3,T,Phospho", "Num peaks: 0"});
  EXPECT_EQ(c.r.mods, "1/3,T,Phospho");

  // Inline marks are left out of the sequence; the Name line is kept as read.
  Read d({"Name: n[43]AM(O)C[160]K/2", "Comment: Mods=3/0,A,Acetyl/1,M,Oxidation/2,C,CAM",
          "Num peaks: 0"});
  EXPECT_EQ(d.r.sequence, "AMCK");
  EXPECT_EQ(d.r.header_lines[0], "Name: n[43]AM(O)C[160]K/2");
}

TEST(RecordReader, StoredIntensitiesAndPeakTexts) {
  Read a({"Name: PEPTIDEK/2", "Comment: Mods=0", "Num peaks: 5", "99.5 200", "100.1\t0.4",
          "101.2 7.9", "102.3 12", "103.4 3000000000.7"});
  ASSERT_EQ(a.r.peaks.size(), 5u);
  EXPECT_EQ(a.r.peaks[0].line_text, "99.5 200");
  EXPECT_EQ(a.r.peaks[0].peak_intensity, 201);
  EXPECT_EQ(a.r.peaks[1].peak_intensity, 1);
  EXPECT_EQ(a.r.peaks[2].peak_intensity, 8);
  EXPECT_EQ(a.r.peaks[3].peak_intensity, 13);
  EXPECT_EQ(a.r.peaks[4].peak_intensity, 3000000001);  // beyond 32 bits
  EXPECT_EQ(a.r.max_intensity, 3000000001);
  EXPECT_EQ(a.r.first_peak_index, 4);
}

TEST(RecordReader, LongLinesAreKeptWhole) {
  const std::string long_comment = "Comment: Mods=0 Parent=500.25 Note=" + std::string(5000, 'x');
  const std::string long_peak = "150.5 300 \"" + std::string(3000, 'b') + "\"";
  Read a({"Name: PEPTIDEK/2", long_comment, "Num peaks: 1", long_peak});
  EXPECT_DOUBLE_EQ(a.r.precursor_mz, 500.25);
  EXPECT_EQ(a.r.header_lines.at(1), long_comment);
  ASSERT_EQ(a.r.peaks.size(), 1u);
  EXPECT_EQ(a.r.peaks[0].old_annotation, std::string(3000, 'b') + "\"");
}

TEST(LibraryScanner, NameLinesEndRecordsAndTheLastLineNeedsNoLineFeed) {
  LibraryScanner scanner(
      "header text\nName: AK/1\nNum peaks: 1\n100 5\nName: GK/1\r\r\nNum peaks: 1\n200\r7");
  RecordLines a, b, c;
  ASSERT_TRUE(scanner.next(a));
  ASSERT_TRUE(scanner.next(b));
  EXPECT_FALSE(scanner.next(c));
  ASSERT_EQ(a.lines.size(), 3u);
  EXPECT_EQ(a.lines[0].number, 2);
  EXPECT_EQ(b.lines[0].text, "Name: GK/1");  // read without its carriage returns
  ASSERT_EQ(b.lines.size(), 3u);
  EXPECT_EQ(b.lines[2].text, "200 7");       // one inside a line separates like a blank
}

// Lines of every length, with carriage returns anywhere: the reader (eight bytes at a time)
// splits them as a plain split at each line feed would.
TEST(LibraryScanner, LinesOfEveryLengthSplitAsAtEachLineFeed) {
  std::mt19937 random(3);
  const char alphabet[] = {'a', '1', ' ', '\t', '\r', '\n', '\n', '.'};
  for (int round = 0; round < 300; ++round) {
    std::string text = "Name: X/1\n";
    const int length = static_cast<int>(random() % 200);
    for (int i = 0; i < length; ++i) text += alphabet[random() % sizeof alphabet];
    std::vector<std::string> expected;
    size_t at = 0;
    while (at < text.size()) {
      size_t feed = text.find('\n', at);
      if (feed == std::string::npos) feed = text.size();
      std::string line = text.substr(at, feed - at);
      while (!line.empty() && line.back() == '\r') line.pop_back();
      for (char& c : line)
        if (c == '\r') c = ' ';
      expected.push_back(line);
      at = feed + 1;
    }
    LibraryScanner scanner(text);
    RecordLines record;
    ASSERT_TRUE(scanner.next(record));
    ASSERT_EQ(record.lines.size(), expected.size()) << text;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(record.lines[i].text, expected[i]) << i;
      EXPECT_EQ(record.lines[i].number, static_cast<int64_t>(i + 1));
    }
  }
}

// Records read passing over the peak lines that a glance takes: the same records, their
// lines those of the plain reading less the lines passed over, each with its own number; the
// first line the glance leaves, and every line after it, kept.
TEST(LibraryScanner, PeakLinesPassedOverAtAGlanceLeaveTheRestAsRead) {
  std::mt19937 random(5);
  static const char* const kPeakLines[] = {"96.0809\t354.3", "100 5", "9.9.9 \t 9 x", "1\t2 \"b\"",
                                           "1\r2", "x 3", "", "7", "200\t7\r", "Comment: x"};
  for (int round = 0; round < 300; ++round) {
    std::string text = "junk\n";
    const int records = 1 + static_cast<int>(random() % 3);
    for (int r = 0; r < records; ++r) {
      text += "Name: AK/1\nComment: Mods=0\nNum peaks: 9\n";
      const int lines = static_cast<int>(random() % 8);
      for (int i = 0; i < lines; ++i)
        text += std::string(kPeakLines[random() % (sizeof kPeakLines / sizeof kPeakLines[0])]) + "\n";
    }
    if (random() % 2) text.pop_back();  // the last line without its line feed
    LibraryScanner plain(text), glancing(text);
    RecordLines a, b;
    while (plain.next(a)) {
      ASSERT_TRUE(glancing.next(b, glancedPeakLineLength)) << text;
      EXPECT_EQ(a.raw, b.raw);
      size_t k = 0;
      for (size_t i = 0; i < a.lines.size(); ++i) {
        if (k < b.lines.size() && b.lines[k].number == a.lines[i].number) {
          EXPECT_EQ(b.lines[k].text, a.lines[i].text);
          ++k;
          continue;
        }
        // A line passed over: a peak line right after the Num peaks line (or another passed
        // over) that passes every check.
        ASSERT_GT(k, 0u) << text;
        const std::string_view line = a.lines[i].text;
        EXPECT_TRUE(peakLineHasTwoNumbers(line)) << line;
        EXPECT_EQ(line.find('"'), std::string_view::npos) << line;
        EXPECT_TRUE(isNumPeaksLine(b.lines[k - 1].text)) << text;
      }
      EXPECT_EQ(k, b.lines.size());
    }
    EXPECT_FALSE(glancing.next(b, glancedPeakLineLength));
  }
}

// More than 2^31 lines: every line number the reader and the messages carry is 64-bit (a
// file of that many lines is too large for a test; the types are what overflowed).
TEST(LibraryScanner, LineNumbersAre64Bit) {
  static_assert(sizeof(LibraryLine::number) == 8);
  static_assert(sizeof(LibraryScanner(std::string_view()).linesRead()) == 8);
  static_assert(sizeof(SpectrumRecord::name_line_number) == 8);
  static_assert(sizeof(SpectrumRecord::comment_line_number) == 8);
  static_assert(sizeof(AnnotatorContext::line_number) == 8);
}

TEST(RecordWriter, MixedAnnotatedAndPlainLinesAreEachWellFormed) {
  // Annotated by the plain path: y1 (147.112803) and b2 (227.102632) match, 300.0 does not.
  const std::vector<std::string> texts = {"Name: PEPTIDEK/1", "Comment: Mods=0", "Num peaks: 3",
                                          "147.1128 1000", "227.1030 400 \"b2/1.7ppm\"", "300.0 50"};
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  const RecordLines lines = linesOf(texts);
  SpectrumRecord r;
  size_t peak_start = 0;
  readRecordHeader(lines, r, ctx, peak_start);
  PlainScratch plain;
  GlycoScratch glyco;
  ASSERT_EQ(annotateRecord(r, ctx, lines, peak_start, plain, glyco), 1);
  std::string text;
  formatRecord(r, text, &plain, ctx.tolerance_unit, nullptr);
  const size_t peaks = text.find("Num peaks: 3\n");
  ASSERT_NE(peaks, std::string::npos);
  EXPECT_EQ(text.substr(peaks),
            "Num peaks: 3\n"
            "147.1128\t1000\t\"y1/-0.0ppm\"\n"
            "227.1030\t400\t\"b2/1.6ppm b2/1.7ppm\"\n"
            "300.0\t50\t\"?\"\n\n");
}

// A record written as read, without labels of this run.
std::string writtenUnlabelled(const SpectrumRecord& r) {
  PlainScratch plain;
  plain.labels.reset(r.peaks.size());
  std::string text;
  formatRecord(r, text, &plain, "ppm", nullptr);
  return text;
}

// Runs of blanks between the fields of a peak line are written as one tab.
TEST(RecordWriter, RunsOfBlanksBecomeOneTab) {
  Read a({"Name: AK/1", "Num peaks: 3", "200.0   39      \"a3/-0.1\"", "300.1  \t 258",
          "400.3\t 566 \"?\""});
  EXPECT_EQ(writtenUnlabelled(a.r), "Name: AK/1\nNum peaks: 3\n200.0\t39\t\"? a3/-0.1\"\n"
                               "300.1\t258\t\"?\"\n400.3\t566\t\"? ?\"\n\n");
}

// Readers take "Num peaks: " as the number of peak lines that follow: it is written so, and a
// line that says so already is written as read.
TEST(RecordWriter, NumPeaksLineTellsThePeakLinesWritten) {
  struct Case {
    std::vector<std::string> record;
    std::string written_num_peaks;
  };
  const Case cases[] = {
      {{"Name: AK/1", "Num peaks: 2", "100 5", "200 7"}, "Num peaks: 2"},
      {{"Name: AK/1", "Num peaks: 02 (two)", "100 5", "200 7"}, "Num peaks: 02 (two)"},
      {{"Name: AK/1", "Num peaks: 5", "100 5", "200 7"}, "Num peaks: 2"},
      {{"Name: AK/1", "Num Peaks: 1", "100 5", "200 7", "", "300 1"}, "Num Peaks: 2"},
      {{"Name: AK/1", "Num peaks: 3"}, "Num peaks: 0"},
  };
  for (const Case& c : cases) {
    Read a(c.record);
    const std::string text = writtenUnlabelled(a.r);
    EXPECT_NE(text.find("\n" + c.written_num_peaks + "\n"), std::string::npos) << text;
  }
}

TEST(Statistics, RecordWithoutPeaksPrintsZeroRatios) {
  Read a({"Name: PEPTIDEK/2", "Comment: Mods=0", "Num peaks: 0"});
  a.r.length = 8;
  appendStatistics(a.r, a.ctx, {});
  EXPECT_EQ(writtenCommentLine(a.r),
            "Comment: Mods=0 Theo_mz=0.0000 Unassigned_all_20ppm=0.0000 Unassigned_20ppm=0.0000 "
            "num_unassigned_peaks_20ppm=0 max_unassigned_ab_20ppm=0.00 "
            "top_20_num_unassigned_peaks_20ppm=0/0 max_ab_for_yb_ions=0.00 num_Nterm_ions=0/8 "
            "num_Cterm_ions=0/8 num_pos_annotated=0/8 Nterm_annotated=\"00000000\" "
            "Cterm_annotated=\"00000000\" Seq_annotated=\"00000000\"");
}

TEST(Statistics, IntensitiesBeyond32BitsAddUp) {
  Read a({"Name: PEPTIDEK/2", "Comment: Mods=0", "Num peaks: 3", "100.0 3000000000", "101.0 3000000000",
          "102.0 999999999"});
  a.r.length = 8;
  std::vector<LabelSummary> summaries(3);
  summaries[2].assigned = true;  // labelled y1
  summaries[2].y = 1;
  appendStatistics(a.r, a.ctx, summaries);
  EXPECT_EQ(a.r.total_intensity, 1 + 2 * 3000000001LL + 1000000000LL);
  EXPECT_NEAR(a.r.unassigned_fraction, 6000000002.0 / 7000000003.0, 1e-12);
  EXPECT_EQ(a.r.max_intensity, 3000000001);
}

TEST(Statistics, SumsOfCappedIntensitiesStopAtTheLargestValue) {
  // 10,000 peaks at the 1e15 cap sum beyond 64 bits: no overflow, and the fractions stay exact.
  std::vector<std::string> texts = {"Name: PEPTIDEK/2", "Comment: Mods=0", "Num peaks: 10000"};
  for (int i = 0; i < 10000; ++i) texts.push_back(std::to_string(100 + i) + ".0 1e20");
  Read a(texts);
  a.r.length = 8;
  appendStatistics(a.r, a.ctx, std::vector<LabelSummary>(a.r.peaks.size()));
  EXPECT_EQ(a.r.total_intensity, INT64_MAX);
  EXPECT_EQ(a.r.top_total_intensity, INT64_MAX);
  EXPECT_DOUBLE_EQ(a.r.unassigned_fraction, 1.0);
  EXPECT_DOUBLE_EQ(a.r.top_unassigned_fraction, 1.0);
}

}  // namespace
}  // namespace velmora
