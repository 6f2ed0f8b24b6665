// The summary file of a run (--summary): its figures read back exactly, and a file that is not
// one whole summary is refused with the reason.

#include <gtest/gtest.h>

#include "run_report/summary_file.h"

namespace velmora {
namespace {

// Fills the figures with values that are hard to write as text, so that a loss in either direction
// shows up in the tests below. The refusal cases edit the text made from these values, so a change
// here must be carried over to the strings they look for.
RunFigures sample() {
  RunFigures f;
  f.provenance.version = "3.2.6";
  f.provenance.command = "Velmora 'my lib.msp' out.msp -t 2";
  f.provenance.started = "2027-01-02T21:20:03Z";
  // A file name may hold any byte but the slash: it stays on its line and reads back.
  f.provenance.input = "/data/my lib\n2\\x41\t.msp";
  f.provenance.output = "/data/out.msp";
  f.provenance.element_file = "/usr/local/share/velmora/element_mw.txt";
  f.provenance.mod_file = "/data/mod_added.txt";
  f.provenance.threads = 2;
  f.finished = true;
  f.tolerance = "0.4 Da";
  f.skip_invalid = true;
  PartLine part;
  part.index = 2;
  part.count = 3;
  part.records = 5;
  part.total_records = 9;
  part.lines_before = 40;
  part.library = "0123456789abcdef";
  part.text = "fedcba9876543210";
  // The part line goes into the summary as one line of its own; the case with 4/3 below edits this
  // 2/3.
  f.part = part;
  f.records_read = 5;
  f.records_annotated = 4;
  f.records_rejected = 1;
  // 9007199254740991 is 2^53 - 1, where a double still tells neighbouring whole numbers apart. 0.1
  // + 0.2 is 0.30000000000000004 and needs 17 significant digits to read back as the same double.
  f.totals = {1234, 567, 9007199254740991.0, 0.1 + 0.2};
  f.seconds = 1.0 / 3.0;
  f.output_bytes = 4096;
  f.output_fingerprint = "00ff00ff00ff00ff";
  f.log_bytes = 300;
  // The check's lines take bytes 20 to 120 of the 300 in the log. The order 0 <= begin <= end <=
  // log_bytes has to hold, or the reader refuses the summary.
  f.check_log_begin = 20;
  f.check_log_end = 120;
  f.rejected_bytes = 77;
  // A line feed in this path would end the line early if it were written as it is.
  f.stats_path = "/data/the table\n.tsv";
  f.stats_bytes = 1024;
  // The two bits together are written as 9, which the last refusal case relies on.
  f.filters.active = kFilterMinAssigned | kFilterGlycanEvidence;
  f.filters.min_assigned = 0.1 + 0.2;
  f.filtered_bytes = 555;
  f.quality.records = 4;
  f.quality.ion_trap_records = 3;
  f.quality.precursor_warnings = {1, 2, 0, 7};
  f.quality.filtered_records = 2;
  f.quality.filtered_by = {2, 0, 0, 1};
  // Squares give the first bins unequal values (0, 1, 4, 9), so a bin that is shifted or swapped
  // is noticed.
  for (size_t i = 0; i < f.quality.error_bins.size(); ++i) f.quality.error_bins[i] = static_cast<int64_t>(i * i);
  return f;
}

TEST(SummaryFile, FiguresReadBackExactly) {
  const RunFigures f = sample();
  RunFigures read;
  std::string error;
  ASSERT_TRUE(readSummaryFile(summaryFileText(f), read, error)) << error;
  // Comparing the two texts covers each figure that is written, without an equality operator on
  // RunFigures. A figure the writer left out would slip through, hence the direct comparisons that
  // follow.
  EXPECT_EQ(summaryFileText(read), summaryFileText(f));
  // Exact equality of doubles is meant here: the text has to hold enough digits to give the same
  // value again.
  EXPECT_EQ(read.totals.intensity, f.totals.intensity);
  EXPECT_EQ(read.totals.assigned_intensity, f.totals.assigned_intensity);
  EXPECT_EQ(read.seconds, f.seconds);
  ASSERT_TRUE(read.part);
  EXPECT_EQ(partLineText(*read.part), partLineText(*f.part));
  EXPECT_EQ(read.provenance.input, f.provenance.input);
  // The line feed becomes \x0a and the tab \x09, while the backslash of the name is doubled. The
  // name's own \x41 is therefore not taken for an escape and does not read back as "A".
  EXPECT_NE(summaryFileText(f).find("\ninput /data/my lib\\x0a2\\\\x41\\x09.msp\n"), std::string::npos)
      << summaryFileText(f);
  EXPECT_EQ(read.provenance.revision, "");  // written "none"
  EXPECT_EQ(read.provenance.threads, 2);
  // What the merge needs for the table, the filtered records and the hints.
  EXPECT_EQ(read.stats_path, f.stats_path);
  EXPECT_EQ(read.filters.active, f.filters.active);
  EXPECT_EQ(read.filters.min_assigned, f.filters.min_assigned);
  EXPECT_EQ(read.quality.precursor_warnings, f.quality.precursor_warnings);
  EXPECT_EQ(read.quality.filtered_by, f.quality.filtered_by);
  EXPECT_EQ(read.quality.error_bins, f.quality.error_bins);
  EXPECT_EQ(read.quality.ion_trap_records, 3);
}

TEST(SummaryFile, ShellCommandReadsBackAsTheWords) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"Velmora", "in.msp", "out.msp", "-r", "0.4Da"}, "Velmora in.msp out.msp -r 0.4Da"},
      {{"Velmora", "my lib.msp", "o.msp"}, "Velmora 'my lib.msp' o.msp"},
      {{"Velmora", "it's.msp", ""}, "Velmora 'it'\\''s.msp' ''"},
      {{"Velmora", "--report-records", "A/2,B/3_1(0,C,CAM)"}, "Velmora --report-records 'A/2,B/3_1(0,C,CAM)'"},
  };
  // Words with a blank, parentheses or nothing in them are quoted, and a quote inside a word
  // closes the quoting, stands escaped and opens it again.
  for (const auto& [words, command] : cases) EXPECT_EQ(shellCommand(words), command);
}

TEST(SummaryFile, WhatIsNotOneWholeSummaryIsRefused) {
  const std::string text = summaryFileText(sample());
  // Replaces the first occurrence of `from`. If the text does not hold it, find gives npos and
  // replace throws, so a case cannot pass unnoticed on an unchanged summary.
  const auto changed = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // Each case spoils one thing in a summary that is otherwise whole, and names a piece of the
  // reason expected for it. Check-log-end 301, for example, is one byte past the log's 300.
  const std::pair<std::string, const char*> cases[] = {
      {"", "does not begin with the line \"velmora-summary 1\""},
      {changed("velmora-summary 1", "velmora-summary 2"), "does not begin with the line"},
      {text.substr(0, text.size() - 1), "its last line has no line feed"},
      {changed("peaks 1234\n", ""), "it has no \"peaks\" line"},
      {text + "peaks 1\n", "repeats its key"},
      {text + "colour blue\n", "a line of an unknown key"},
      {changed("records-read 5", "records-read -5"), "\"records-read\" line holds \"-5\", not a count"},
      {changed("records-read 5", "records-read 5x"), "not a count"},
      {changed("finished 1", "finished yes"), "not 0 or 1"},
      {changed("seconds 0.", "seconds -0."), "not a number"},
      {changed("part #velmora-part 2/3", "part #velmora-part 4/3"), "not none or a part line"},
      {changed("check-log-end 120", "check-log-end 301"), "check-log lines lie outside its log"},
      {changed("error-bins 0 1 4 ", "error-bins 0 1 "), "\"error-bins\" line holds"},
      {changed("precursor-warnings 1 2 0 7", "precursor-warnings 1 2 0 7 8"), "counts separated by blanks"},
      {changed("filters 9 0.30000000000000004", "filters 9 x"), "the filters' bits and three numbers"},
  };
  for (const auto& [summary, reason] : cases) {
    RunFigures read;
    std::string error;
    EXPECT_FALSE(readSummaryFile(summary, read, error)) << summary;
    // The reason is searched for within the message, so the cases do not fix its full wording.
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace velmora
