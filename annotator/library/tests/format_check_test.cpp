// The library format check: every message of its table, every faulty record named in file
// order and at its line in every piece of a library, the record boundaries at "Name: " lines,
// inline marks in the peptide, inputs without records, and the limits it enforces for the
// annotator.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "library/format_check.h"
#include "library/library_text.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

// One library text with the outcome expected of checkLibraryFormat: its return value and the whole
// log.
struct CheckCase {
  const char* what;
  std::string library;
  int result;
  // Compared as a whole, so a missing, extra or reordered message fails the case; an empty text
  // demands that nothing is logged.
  std::string log;
};

// Adds three lines: the count, one peak and the empty line. A record with only a Name line thus
// takes four lines and one with a Comment line five, which the line numbers in the expected logs
// rely on.
const std::string kPeaks = "Num peaks: 1\n100.0 10\n\n";

std::vector<CheckCase> checkCases() {
  // Several cases sit right at a limit. Quoted lines are cut at 200 characters, so "Name: " leaves
  // room for 194 letters X, and "100.0 " for 194 letters a. The text "1/0,P," with 5000 more
  // characters makes 5006, over the 4999 allowed. 1000 residues at charge 20 give exactly 20000
  // and pass, while charge -21 gives 21000 by its absolute value and fails. In the case of 30,000
  // letters, X and Z are named and the digits 1 to 4 are the "4 more".
  return {
      {"all records correct",
       "Name: PEPTIDEK/2\nComment: Mods=0 Parent=464.7\n" + kPeaks +
           "Name: PEPCIDEK/2_1(3,C,CAM)\n" + kPeaks,
       1, ""},
      {"Name line without slash", "Name: PEPTIDEK2\nComment: Mods=0\n" + kPeaks, 0,
       "! line 1 Name: PEPTIDEK2 wrong format: without / \n"},
      {"letters that are no residue, each named once in one message",
       "Name: PEPTXDExX/2\nComment: Mods=0\n" + kPeaks, 0,
       "! line 1 Name: PEPTXDExX/2: X and x are not residues.\n"},
      {"one letter that is no residue", "Name: PEPTXDE/2\nComment: Mods=0\n" + kPeaks, 0,
       "! line 1 Name: PEPTXDE/2: X is not a residue.\n"},
      {"a 30,000-character line of faulty letters: one message, 200 characters of the line",
       "Name: " + std::string(15000, 'X') + std::string(15000, 'Z') + "1234/2\n" + kPeaks, 0,
       "! line 1 Name: " + std::string(194, 'X') + "...: X, Z and 4 more are not residues.\n"},
      {"faulty items of one kind: the first named, the others counted",
       "Name: PEPTIDEK/2\nComment: Mods=4/3,C,CAM/4,C,CAM/5,Q,Foo/6,Q,Bar\n" + kPeaks, 0,
       "! line 2 Name: PEPTIDEK/2: mod /3,C,CAM do not match sequence. (and 3 more in this "
       "record)\n"
       "! line 2: mod Foo in 4/3,C,CAM/4,C,CAM/5,Q,Foo/6,Q,Bar unknown. (and 1 more in this "
       "record)\n"},
      {"a long peak line is cut in its message",
       "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 1\n100.0 " + std::string(300, 'a') + "\n\n",
       0,
       "! line 4: peak line \"100.0 " + std::string(194, 'a') +
           "...\" does not hold an m/z and an intensity.\n"},
      {"Name line without a peptide", "Name: /2\nComment: Mods=0\n" + kPeaks, 0,
       "! line 1 Name: /2: no peptide before the / (at least one residue is needed).\n"},
      {"Comment line without Mods=", "Name: PEPTIDEK/2\nComment: Parent=464.7\n" + kPeaks, 0,
       "! line 2 does not have mods= for Name: PEPTIDEK/2\n"},
      {"modification text without separator", "Name: PEPTIDEK/2\nComment: Mods=1,3,T,Phospho\n" + kPeaks,
       0, "! line 2 Name: PEPTIDEK/2: wrong format without ( or /\n"},
      {"residue letter differs from the peptide",
       "Name: PEPTIDEK/2\nComment: Mods=1/3,C,CAM\n" + kPeaks, 0,
       "! line 2 Name: PEPTIDEK/2: mod /3,C,CAM do not match sequence.\n"},
      {"unknown modification name, cut at the bracket",
       "Name: PEPTIDEK/2_1(3,T,Foo)\n" + kPeaks, 0,
       "! line 1: mod Foo in 1(3,T,Foo) unknown.\n"},
      {"two faulty items in one record",
       "Name: PEPTIDEK/2\nComment: Mods=2/3,C,CAM/4,I,Bar\n" + kPeaks, 0,
       "! line 2 Name: PEPTIDEK/2: mod /3,C,CAM do not match sequence.\n"
       "! line 2: mod Bar in 2/3,C,CAM/4,I,Bar unknown.\n"},
      {"every faulty record is reported, in file order",
       "Name: PEPTIDEK/2_1(3,T,Foo)\n" + kPeaks + "Name: PEPTIDEK/2\nComment: Mods=0\n" + kPeaks +
           "Name: PEPTIDEK/2_1(3,T,Baz)\n" + kPeaks,
       0, "! line 1: mod Foo in 1(3,T,Foo) unknown.\n! line 10: mod Baz in 1(3,T,Baz) unknown.\n"},
      {"inline marks backed by the modification text",
       "Name: AM(O)C[160]K/2\nComment: Mods=2/1,M,Oxidation/2,C,CAM\n" + kPeaks +
           "Name: n[43]PEPM[147]K/2_2(0,P,Acetyl)(3,M,Oxidation)\n" + kPeaks +
           "Name: AC(Cam)K/2\nComment: Mods=1(1,C,CAM)\n" + kPeaks,
       1, ""},
      {"an inline mark without its modification, on a residue and on the N-terminus",
       "Name: AM(O)K/2\nComment: Mods=0\n" + kPeaks + "Name: n[43]AMK/2\n" + kPeaks +
           "Name: AM(O)C(Cam)K/2_1(2,C,CAM)\n" + kPeaks,
       0,
       "! line 1 Name: AM(O)K/2: inline mark M(O) on residue M (position 1) has no modification "
       "in the modification text.\n"
       "! line 6 Name: n[43]AMK/2: inline mark n[43] on residue A (position 0) has no "
       "modification in the modification text.\n"
       "! line 10 Name: AM(O)C(Cam)K/2_1(2,C,CAM): inline mark M(O) on residue M (position 1) has "
       "no modification in the modification text.\n"},
      {"a bracket that marks nothing is no residue",
       "Name: (O)AK/2\nComment: Mods=0\n" + kPeaks, 0,
       "! line 1 Name: (O)AK/2: (, O and 1 more are not residues.\n"},
      {"an unknown glycan unit is named in every record that has it",
       "Name: PEPNGTK/2_1(3,N,G:Xx1)\n" + kPeaks + "Name: PEPNGTK/2_1(3,N,G:Xx1)\n" + kPeaks, 0,
       "! mod: Xx in G:Xx1 unknown.\n! mod: Xx in G:Xx1 unknown.\n"},
      {"unknown glycan unit, tested at the end",
       "Name: PEPNGTK/2_1(3,N,G:G4H5X1)\n" + kPeaks, 0,
       "! mod: X in G:G4H5X1 unknown.\n"},
      {"no Num peaks line before the next record",
       "Name: PEPTIDEK/2\nComment: Mods=0\n100.0 10\nName: PEPTIDEK/3\nComment: Mods=0\n" + kPeaks, 0,
       "! line 1 Name: PEPTIDEK/2: no \"Num peaks: \" line before the next record or the end of "
       "the file.\n"},
      {"Comment search stops at the next Name line",
       "Name: PEPTIDEK/2\nNum peaks: 0\n\nName: PEPTIDEK/3\nComment: Parent=300\n" + kPeaks, 0,
       "! line 5 does not have mods= for Name: PEPTIDEK/3\n"},
      {"records without blank lines between them",
       "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 1\n100 10\nName: PEPTIDEK/1\nComment: "
       "Mods=0\nNum peaks: 1\n100 10\n",
       1, ""},
      {"item position outside the peptide",
       "Name: PEPTIDEK/2\nComment: Mods=1/8,K,Acetyl\n" + kPeaks, 0,
       "! line 2 Name: PEPTIDEK/2: mod /8,K,Acetyl names position 8 outside the peptide.\n"},
      {"modification text longer than the annotator takes",
       "Name: PEPTIDEK/2\nComment: Mods=1/0,P," + std::string(5000, 'x') + "\n" + kPeaks, 0,
       "! line 2 Name: PEPTIDEK/2: modification text of 5006 characters is longer than 4999.\n"},
      {"charge above 99", "Name: PEPTIDEK/100\nComment: Mods=0\n" + kPeaks, 0,
       "! line 1 Name: PEPTIDEK/100: charge 100 is outside -99 to 99 and not supported.\n"},
      {"peak line with one number", "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 1\n100.0\n\n", 0,
       "! line 4: peak line \"100.0\" does not hold an m/z and an intensity.\n"},
      {"peak line with an unreadable number",
       "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 1\n100.0 abc\n\n", 0,
       "! line 4: peak line \"100.0 abc\" does not hold an m/z and an intensity.\n"},
      {"annotation quote opened and not closed",
       "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 2\n100.0 10 \"b2/1.0ppm\"\n147.1 5 y1\"\n\n", 0,
       "! line 5: peak line \"147.1 5 y1\"\" does not hold one quoted annotation.\n"},
      {"a quote inside the m/z and the intensity",
       "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 1\n9\"/\t1\"\n\n", 0,
       "! line 4: peak line \"9\"/\t1\"\" does not hold one quoted annotation.\n"},
      {"a quoted text joined to the intensity",
       "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 1\n9 1\"y1\"\n\n", 0,
       "! line 4: peak line \"9 1\"y1\"\" does not hold one quoted annotation.\n"},
      {"three quotes",
       "Name: PEPTIDEK/2\nComment: Mods=0\nNum peaks: 1\n100.0 10 \"a\"b\"\n\n", 0,
       "! line 4: peak line \"100.0 10 \"a\"b\"\" does not hold one quoted annotation.\n"},
      {"peptide of 1000 residues is taken",
       "Name: " + std::string(1000, 'G') + "/2\nComment: Mods=0\n" + kPeaks, 1, ""},
      {"1000 residues at charge 20 are taken",
       "Name: " + std::string(1000, 'G') + "/20\nComment: Mods=0\n" + kPeaks, 1, ""},
      {"1000 residues at charge -21 are not",
       "Name: " + std::string(1000, 'G') + "/-21\nComment: Mods=0\n" + kPeaks, 0,
       "! line 1: peptide of 1000 residues at charge -21 would give more fragments than can be "
       "annotated (residues times charge at most 20000).\n"},
      {"peptide longer than 1000 residues",
       "Name: " + std::string(1001, 'G') + "/2\nComment: Mods=0\n" + kPeaks, 0,
       "! line 1: peptide of 1001 residues is longer than 1000.\n"},
      {"glycan text longer than 199 characters",
       "Name: PEPNGTK/2_1(3,N,G:" + std::string(200, 'H') + ")\n" + kPeaks, 0,
       "! line 1: glycan G:HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH... has more than 199 characters.\n"},
  };
}

// Runs each case on its own file with a new context, so that no log or state carries over from one
// case to the next.
TEST(FormatCheck, MessagesOfEveryFault) {
  for (const CheckCase& c : checkCases()) {
    testing::TempDir dir("check");
    dir.write("lib.msp", c.library);
    AnnotatorContext ctx;
    // The cases name modifications such as CAM and Oxidation, which have to be known for only the
    // intended faults to be reported.
    testing::loadShippedDictionaries(ctx);
    ctx.input_path = dir.file("lib.msp").string();
    LibraryText library;
    // The case's description is printed on failure, as the loop itself does not tell which entry
    // was running; EXPECT lets the remaining cases run.
    EXPECT_EQ(checkLibraryFormat(ctx, library), c.result) << c.what;
    EXPECT_EQ(ctx.log, c.log) << c.what;
  }
}

// A library of several pieces with faulty records and warnings in more than one: every message
// names its line, in library order, with one thread and with three (whose pieces learn the
// lines before them only after the first pass); the line index counts every line.
TEST(FormatCheck, MessagesNameTheirLinesInEveryPiece) {
  // A record's 34 lines are the Name, Comment and "Num peaks: " lines, 30 peaks and the empty
  // line. The constant must change along with the text built below, since the expected line
  // numbers are computed from it.
  constexpr int kRecords = 9000, kLinesPerRecord = 34;
  std::string peaks = "Num peaks: 30\n";
  // Peaks run from "100.5", tab, "1" to "129.5", tab, "30", which gives 275 bytes with the count
  // line and about 309 bytes for a whole record.
  for (int k = 0; k < 30; ++k) peaks += std::to_string(100 + k) + ".5\t" + std::to_string(k + 1) + "\n";
  // One MiB holds nearly 3,400 of these records, so each third of the library has at least one
  // faulty and one warned record. The first and the last record are among the faulty ones, and
  // 3000 and 3001 are neighbours.
  const std::set<int> faulty{0, 3000, 3001, 6500, kRecords - 1}, warned{1, 4500, 8000};
  std::string text, log;
  for (int i = 0; i < kRecords; ++i) {
    const std::string line = std::to_string(i * kLinesPerRecord + 1);
    // The expected log grows in the same loop as the text, which puts faults and warnings in one
    // sequence in file order.
    if (faulty.count(i)) {
      text += "Name: PEPTIDEK2\n";
      log += "! line " + line + " Name: PEPTIDEK2 wrong format: without / \n";
    } else if (warned.count(i)) {
      // A warned record is logged but not refused: its ordinal must be absent from check.faulty
      // below.
      text += "Name: PEPTIDEK/2x\n";
      log += "! line " + line + " Name: PEPTIDEK/2x: the charge reads as 2; \"x\" after its digits is left out.\n";
    } else {
      text += "Name: PEPTIDEK/2\n";
    }
    // The last line feed is the empty line that ends the peaks, the 34th line of the record.
    text += "Comment: Mods=0\n" + peaks + "\n";
  }
  // The text has about 2.78 million bytes against the 2,621,440 (2.5 MiB) asked for here, so it
  // cannot fit into two pieces. If the records were made shorter, this stops the test before it
  // passes without covering several pieces.
  ASSERT_GT(text.size(), size_t{5} << 19);  // pieces of 1 MiB at most
  testing::TempDir dir("check");
  dir.write("lib.msp", text);
  // Both runs are held to the same expected log, so the number of threads must not show in the
  // messages or their order.
  for (const int threads : {1, 3}) {
    AnnotatorContext ctx;
    testing::loadShippedDictionaries(ctx);
    ctx.input_path = dir.file("lib.msp").string();
    ctx.threads = threads;
    // Makes the check return 1 although five records are faulty.
    ctx.skip_invalid = true;
    LibraryText library;
    LibraryCheck check;
    EXPECT_EQ(checkLibraryFormat(ctx, library, &check), 1);
    EXPECT_EQ(ctx.log, log) << threads << " threads";
    // Faulty records are counted too, since the ordinals in check.faulty refer to all records of
    // the file.
    EXPECT_EQ(check.records, kRecords);
    // A std::set iterates in ascending order, so this also requires the ordinals to come in file
    // order.
    EXPECT_EQ(check.faulty, std::vector<long long>(faulty.begin(), faulty.end()));
    ASSERT_TRUE(library.lineIndex().built());
    // 9000 records of 34 lines make 306,000 line feeds; the text ends with one, so feeds and lines
    // are equal in number.
    EXPECT_EQ(library.lineIndex().feedsBetween(library.text(), 0, text.size()),
              int64_t{kRecords} * kLinesPerRecord);
    // Both ends lie in the middle of a peak line, so the index has to be right for ranges that
    // begin and end at no line start; a plain count over the same bytes gives the expected value.
    EXPECT_EQ(library.lineIndex().feedsBetween(library.text(), 12345, 2000000),
              std::count(text.begin() + 12345, text.begin() + 2000000, '\n'));
  }
}

// A line longer than 64 MiB makes its record faulty; the records around it are checked.
TEST(FormatCheck, LinesLongerThan64MiB) {
  // The Comment line is "Comment: " (9 characters) and 64 MiB less 8, which makes 67108865, one
  // more than kMaxLineLength. The two carriage returns before its line feed must not count towards
  // the length in the message.
  testing::TempDir dir("check");
  const std::string peaks = "Num peaks: 1\n100.0 10\n\n";
  dir.write("lib.msp", "Name: AK/1\n" + peaks + "Name: AK/2\nComment: " +
                           std::string((size_t{64} << 20) - 8, 'x') + "\r\r\n" + peaks +
                           "Name: GK/1\n" + peaks);
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  ctx.input_path = dir.file("lib.msp").string();
  // Without this the faulty middle record would make the result 0.
  ctx.skip_invalid = true;
  LibraryText library;
  LibraryCheck check;
  EXPECT_EQ(checkLibraryFormat(ctx, library, &check), 1);
  EXPECT_EQ(check.records, 3);
  // Only the second record is refused, which shows that the check finds the start of the third one
  // after the long line.
  EXPECT_EQ(check.faulty, std::vector<long long>{1});
  EXPECT_EQ(ctx.log, "! line 6: line of 67108865 characters is longer than 64 MiB (67108864); "
                     "it begins \"Comment: " + std::string(191, 'x') + "...\".\n");
}

// Inputs in which no record starts fail with one message, whatever they hold.
TEST(FormatCheck, InputWithoutRecords) {
  // The explicit length is needed because the text begins with a zero byte, at which a plain C
  // string would end; 12 also takes in the literal's closing zero. The last input shows that the
  // prefix is case-sensitive: "name: " starts no record.
  const std::string inputs[] = {"", std::string("\x00\x01\xfe\xff binary", 12),
                                "spectrum\tpeptide\tcharge\n1\tPEPTIDEK\t2\n",
                                "BEGIN IONS\nTITLE=a\n100 5\nEND IONS\n", "name: AK/1\n"};
  for (const std::string& input : inputs) {
    testing::TempDir dir("check");
    dir.write("lib.msp", input);
    AnnotatorContext ctx;
    testing::loadShippedDictionaries(ctx);
    ctx.input_path = dir.file("lib.msp").string();
    LibraryText library;
    LibraryCheck check;
    // The input is printed on failure to tell which of the texts was being checked.
    EXPECT_EQ(checkLibraryFormat(ctx, library, &check), 0) << input;
    EXPECT_EQ(check.records, 0);
    // The message names the path of the file, which differs from one input to the next because
    // each gets its own directory.
    EXPECT_EQ(ctx.log, "! no \"Name: \" record found in " + ctx.input_path +
                           ": it is not an MSP library.\n");
  }
}

// With --skip-invalid the check goes on past faulty records and gives their ordinals.
TEST(FormatCheck, FaultyRecordsByOrdinal) {
  // The ordinals count from 0 over all records: AXK/2 is 0 and fails for its X, AK/2 is 1, AK2 is
  // 2 and fails for its missing slash, and GK/1 is 3.
  testing::TempDir dir("check");
  dir.write("lib.msp", "Name: AXK/2\n" + kPeaks + "Name: AK/2\n" + kPeaks + "Name: AK2\n" +
                           kPeaks + "Name: GK/1\n" + kPeaks);
  // The flag changes only the verdict. In both runs all four records are read and the same two
  // ordinals are listed, so a run without it still reports the later faults.
  for (const bool skip : {false, true}) {
    AnnotatorContext ctx;
    testing::loadShippedDictionaries(ctx);
    ctx.input_path = dir.file("lib.msp").string();
    ctx.skip_invalid = skip;
    LibraryText library;
    LibraryCheck check;
    EXPECT_EQ(checkLibraryFormat(ctx, library, &check), skip ? 1 : 0);
    // The context's own flag must agree with the returned value, so that a caller can go by
    // either.
    EXPECT_EQ(ctx.ok, skip ? 1 : 0);
    EXPECT_EQ(check.records, 4);
    EXPECT_EQ(check.faulty, (std::vector<long long>{0, 2}));
  }
}

// A file that cannot be opened gives its own message and not the one for a file without records.
// The LibraryCheck argument is left out here, as it is optional.
TEST(FormatCheck, MissingInput) {
  AnnotatorContext ctx;
  testing::loadShippedDictionaries(ctx);
  ctx.input_path = "/nonexistent/lib.msp";
  LibraryText library;
  EXPECT_EQ(checkLibraryFormat(ctx, library), 0);
  EXPECT_EQ(ctx.log, "! /nonexistent/lib.msp can not open.\n");
}

}  // namespace
}  // namespace velmora
