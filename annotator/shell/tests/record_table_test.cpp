// The per-record table (--stats), the quality filters and the closing hints, on whole runs of
// the real Velmora: the table agrees with the Comment statistics of every record of the real
// libraries and is the same for every thread count, the filters split the annotated records
// byte for byte, bad filter values are usage errors, and the hints name what the real
// libraries show.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> splitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator && separator == '\t') parts.push_back("");
  return parts;
}

// The table's rows as fields by column name.
struct Table {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  const std::string& at(size_t row, const std::string& column) const {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == column) return rows[row][i];
    ADD_FAILURE() << "no column " << column;
    static const std::string kNone;
    return kNone;
  }
};

Table readTable(const std::string& text) {
  Table t;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  t.columns = splitOn(line, '\t');
  while (std::getline(in, line)) {
    t.rows.push_back(splitOn(line + "\t", '\t'));
    t.rows.back().pop_back();
    EXPECT_EQ(t.rows.back().size(), t.columns.size()) << line;
  }
  return t;
}

// An annotated record as the output holds it: its text, Comment statistics, peaks.
struct OutputRecord {
  std::string text, name, comment;
  long long peaks = 0, assigned = 0;
};

std::vector<OutputRecord> readRecords(const std::string& msp) {
  std::vector<OutputRecord> records;
  std::istringstream in(msp);
  std::string line;
  bool in_peaks = false;
  while (std::getline(in, line)) {
    if (line.rfind("Name: ", 0) == 0) {
      records.emplace_back();
      records.back().name = line.substr(6);
      in_peaks = false;
    }
    if (records.empty()) continue;
    OutputRecord& r = records.back();
    r.text += line + "\n";
    if (line.rfind("Comment", 0) == 0) r.comment = line;
    if (line.rfind("Num peaks: ", 0) == 0 || line.rfind("Num Peaks: ", 0) == 0) {
      in_peaks = true;
    } else if (in_peaks && !line.empty()) {
      r.peaks += 1;
      r.assigned += line.find("\t\"?") == std::string::npos;
    } else if (line.empty()) {
      in_peaks = false;
    }
  }
  return records;
}

// The value of a Comment statistic ("key=value", up to the next blank; quoted texts whole).
std::string statistic(const std::string& comment, const std::string& key) {
  const size_t at = comment.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const size_t begin = at + key.size() + 2;
  if (comment[begin] == '"') return comment.substr(begin, comment.find('"', begin + 1) - begin + 1);
  return comment.substr(begin, comment.find(' ', begin) - begin);
}

// The share of the cleavages that the Nterm_annotated and Cterm_annotated digits explain.
double coverageFromComment(const std::string& comment) {
  std::string n = statistic(comment, "Nterm_annotated"), c = statistic(comment, "Cterm_annotated");
  std::erase(n, ' ');
  std::erase(n, '"');
  std::erase(c, ' ');
  std::erase(c, '"');
  // n[i-1]: b_i; c[k]: y_(L-k), so the cleavage after residue i is explained by n[i-1] or c[i].
  const size_t length = n.size();
  if (length < 2) return -1.0;
  int explained = 0;
  for (size_t i = 1; i < length; ++i) explained += n[i - 1] == '1' || c[i] == '1';
  return static_cast<double>(explained) / static_cast<double>(length - 1);
}

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Checks every row against the Comment statistics of its record.
void expectRowsAgree(const Table& t, const std::vector<OutputRecord>& records, bool ppm,
                     const std::string& where) {
  size_t next = 0;
  for (size_t row = 0; row < t.rows.size(); ++row) {
    SCOPED_TRACE(where + " row " + std::to_string(row + 1));
    EXPECT_EQ(t.at(row, "record"), std::to_string(row + 1));
    if (!t.at(row, "set_aside").empty()) continue;
    ASSERT_LT(next, records.size());
    const OutputRecord& r = records[next++];
    const std::string& c = r.comment;
    std::string name = r.name;
    if (!name.empty() && name.back() == '\r') name.pop_back();
    EXPECT_EQ(t.at(row, "name"), name);
    EXPECT_EQ(t.at(row, "theoretical_mz"), statistic(c, "Theo_mz"));
    const std::string diff = statistic(c, "Theo_mz_diff");
    const std::string error = t.at(row, ppm ? "precursor_error_ppm" : "precursor_error_Da");
    EXPECT_EQ(error.empty(), diff.empty());
    if (!diff.empty()) {
      EXPECT_NEAR(number(error), number(diff), ppm ? 0.051 : 0.0051);
    }
    const std::string key = ppm ? "20ppm" : "0.4Da";
    EXPECT_NEAR(number(t.at(row, "assigned_intensity")),
                1.0 - number(statistic(c, "Unassigned_all_" + key)), 1.01e-4);
    const std::string top = statistic(c, "top_20_num_unassigned_peaks_" + key);
    EXPECT_EQ(t.at(row, "top20_unassigned"), top.substr(0, top.find('/')));
    const std::string b = statistic(c, "num_Nterm_ions"), y = statistic(c, "num_Cterm_ions");
    EXPECT_EQ(t.at(row, "b_ions"), b.substr(0, b.find('/')));
    EXPECT_EQ(t.at(row, "y_ions"), y.substr(0, y.find('/')));
    const double coverage = coverageFromComment(c);
    if (coverage < 0) EXPECT_EQ(t.at(row, "backbone_coverage"), "");
    else EXPECT_NEAR(number(t.at(row, "backbone_coverage")), coverage, 5.1e-5);
    EXPECT_EQ(t.at(row, "peaks"), std::to_string(r.peaks));
    EXPECT_EQ(t.at(row, "assigned_peaks"), std::to_string(r.assigned));
    // A glycopeptide's modifications, in its Name or its Comment line, hold a glycan.
    EXPECT_EQ(t.at(row, "glycan_evidence").empty(),
              (name + " " + statistic(c, "Mods")).find("G:") == std::string::npos);
    EXPECT_EQ(t.at(row, "filter"), "pass");
  }
  EXPECT_EQ(next, records.size());
}

const fs::path kShared = testing::sharedDataDir();

// Every real library under shared/data and the glycopeptide examples.
std::vector<fs::path> realLibraries() {
  std::vector<fs::path> paths;
  for (const char* folder : {"real", "companions"}) {
    if (!fs::is_directory(kShared / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(kShared / folder)) {
      std::string ext = e.path().extension().string();
      for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (e.is_regular_file() && ext == ".msp") paths.push_back(e.path());
    }
  }
  paths.push_back(fs::path(VELMORA_DATA_DIR) / "../examples/example.msp");
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(RecordTable, AgreesWithTheCommentStatisticsOfEveryRealLibraryAtEveryThreadCount) {
  if (!fs::is_directory(kShared / "real")) GTEST_SKIP() << "real data not present";
  testing::TempDir dir("record-table-real");
  for (const fs::path& library : realLibraries()) {
    for (const char* tolerance : {"", " -r 0.4Da"}) {
      const std::string where = library.filename().string() + tolerance;
      SCOPED_TRACE(where);
      std::string console;
      const std::string args = "\"" + library.string() + "\" out.msp --skip-invalid -p n" + tolerance;
      // A library whose every record is set aside fails, with its table and no output.
      fs::remove(dir.file("out.msp"));
      const int status = testing::runVelmora(dir.path, args + " -t 1 --stats one.tsv", console);
      const bool none = console.find("was annotated: all") != std::string::npos;
      ASSERT_EQ(status, none ? 0 : 1) << console;
      ASSERT_EQ(testing::runVelmora(dir.path, args + " -t 8 --stats eight.tsv", console), status)
          << console;
      EXPECT_EQ(none, !fs::exists(dir.file("out.msp")));
      const std::string one = testing::readFile(dir.file("one.tsv"));
      EXPECT_EQ(one, testing::readFile(dir.file("eight.tsv")));
      const Table t = readTable(one);
      // One row per record of the input, set-aside ones included.
      const std::string input = testing::readFile(library);
      long long names = 0;
      for (size_t at = 0; (at = input.find("Name: ", at)) != std::string::npos; ++at)
        names += at == 0 || input[at - 1] == '\n';
      EXPECT_EQ(static_cast<long long>(t.rows.size()), names);
      expectRowsAgree(t, readRecords(testing::readFile(dir.file("out.msp"))), *tolerance == '\0',
                      where);
    }
  }
}

// Records passing and failing each filter (the golden case's library).
const fs::path kFilterCase = fs::path(VELMORA_TEST_DIR) / "golden" / "quality_filters";

TEST(QualityFilters, KeepAndFilteredAreTheAnnotatedRecordsSplitByTheVerdict) {
  testing::TempDir dir("quality-filters");
  fs::copy_file(kFilterCase / "input.msp", dir.file("input.msp"));
  std::string console;
  // Without filters nothing changes: the table beside the output leaves it as it was.
  ASSERT_EQ(testing::runVelmora(dir.path, "input.msp plain.msp --skip-invalid -p n", console), 1);
  ASSERT_EQ(testing::runVelmora(dir.path, "input.msp all.msp --skip-invalid -p n --stats all.tsv", console), 1);
  EXPECT_EQ(testing::readFile(dir.file("plain.msp")), testing::readFile(dir.file("all.msp")));
  EXPECT_FALSE(fs::exists(dir.file("all.msp.filtered.msp")));
  ASSERT_EQ(testing::runVelmora(dir.path,
                                "input.msp kept.msp --skip-invalid -p n --stats kept.tsv "
                                "--min-assigned 0.62 --max-precursor-error 5 --min-coverage 0.5 "
                                "--require-glycan-evidence",
                                console),
            1)
      << console;
  // The verdicts by hand: record 2 is 8.4 ppm off with 2 of 7 cleavages, 5 holds 0.608 of its
  // intensity and lacks the NeuAc oxonium ions, 6 has 2 of 7 cleavages, 8 is 11.1 ppm off.
  const Table t = readTable(testing::readFile(dir.file("kept.tsv")));
  const std::vector<std::string> verdicts = {
      "pass", "max-precursor-error,min-coverage", "pass", "pass", "min-assigned,glycan-evidence",
      "min-coverage", "", "max-precursor-error"};
  ASSERT_EQ(t.rows.size(), verdicts.size());
  for (size_t i = 0; i < verdicts.size(); ++i) EXPECT_EQ(t.at(i, "filter"), verdicts[i]) << i;
  std::string kept, filtered;
  size_t row = 0;
  for (const OutputRecord& r : readRecords(testing::readFile(dir.file("all.msp")))) {
    while (!t.at(row, "set_aside").empty()) ++row;
    (t.at(row++, "filter") == "pass" ? kept : filtered) += r.text;
  }
  EXPECT_EQ(testing::readFile(dir.file("kept.msp")), kept);
  EXPECT_EQ(testing::readFile(dir.file("kept.msp.filtered.msp")), filtered);
  // The table is the same with filters, but for the verdicts.
  const Table all = readTable(testing::readFile(dir.file("all.tsv")));
  for (size_t i = 0; i < t.rows.size(); ++i)
    for (const char* column : {"name", "assigned_intensity", "glycan_evidence"})
      EXPECT_EQ(t.at(i, column), all.at(i, column));
  // The report lists the record that lacks its NeuAc oxonium ions, by its number in the library.
  ASSERT_EQ(testing::runVelmora(dir.path, "input.msp all.msp --skip-invalid -p n --report all.html", console), 1);
  const std::string report = testing::readFile(dir.file("all.html"));
  EXPECT_NE(report.find("<td class=\"n\">5</td><td>NASQAK/3_1(0,N,G:G4H5S2)</td><td>no-NeuAc-oxonium</td>"),
            std::string::npos);
  EXPECT_NE(report.find("id=\"evidence-no-NeuAc-oxonium\">1</td><td class=\"n\" data-value=\"0.5000\">"),
            std::string::npos);
  // A later run whose filters remove nothing takes the old filtered file away.
  ASSERT_EQ(testing::runVelmora(dir.path, "input.msp kept.msp --skip-invalid -p n --min-assigned 0", console), 1);
  EXPECT_FALSE(fs::exists(dir.file("kept.msp.filtered.msp")));
  EXPECT_EQ(testing::readFile(dir.file("kept.msp")), testing::readFile(dir.file("all.msp")));
}

TEST(QualityFilters, ValuesThatDoNotReadAreUsageErrors) {
  testing::TempDir dir("quality-filter-values");
  fs::copy_file(kFilterCase / "input.msp", dir.file("input.msp"));
  const std::pair<const char*, const char*> cases[] = {
      {"--min-assigned 1.5", "--min-assigned \"1.5\" is not accepted: give a share from 0 to 1"},
      {"--min-assigned -0.1", "--min-assigned \"-0.1\" is not accepted"},
      {"--min-coverage 0.5x", "--min-coverage \"0.5x\" is not accepted"},
      {"--min-coverage .", "--min-coverage \".\" is not accepted"},
      {"--max-precursor-error 1e1", "--max-precursor-error \"1e1\" is not accepted: give a number"},
      {"--max-precursor-error ''", "--max-precursor-error \"\" is not accepted"},
      {"--min-assigned", "option --min-assigned needs a value"},
      {"--stats", "option --stats needs a value"},
      // The table and the filtered file are outputs like the others: never over another file.
      {"--stats input.msp", "the input input.msp and the table input.msp are one file"},
      {"--stats out.msp.filtered.msp --min-coverage 0.5",
       "the table out.msp.filtered.msp and the file of filtered records out.msp.filtered.msp are one file"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args);
    std::string out, err;
    EXPECT_EQ(testing::runVelmoraApart(dir.path, std::string("input.msp out.msp ") + args, out, err), 255);
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir.file("out.msp")));
  }
  std::string out, err;
  EXPECT_EQ(testing::runVelmoraApart(dir.path, "input.msp - --min-coverage 0.5", out, err), 255);
  EXPECT_NE(err.find("not standard output"), std::string::npos) << err;
}

std::string hintsOf(const std::string& text) {
  std::string hints;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Hint: ", 0) == 0) hints += line + "\n";
  return hints;
}

TEST(ClosingHints, TheIonTrapLibraryAt20PpmIsToldToTryDaAndTheOrbitrapOneNothing) {
  if (!fs::is_directory(kShared / "real")) GTEST_SKIP() << "real data not present";
  testing::TempDir dir("closing-hints");
  std::string console;
  const fs::path bsa = kShared / "real/mzspeclib/bsa_consensus.peaks-only.msp";
  ASSERT_EQ(testing::runVelmora(dir.path, bsa.string() + " bsa.msp --report bsa.html", console), 1);
  const std::string hints = hintsOf(console);
  // The report shows them too.
  EXPECT_NE(testing::readFile(dir.file("bsa.html"))
                .find("<ul id=\"hint-list\"><li>the errors look like a low-resolution library; try -r 0.4Da ("),
            std::string::npos);
  EXPECT_EQ(hints.rfind("Hint: the errors look like a low-resolution library; try -r 0.4Da (", 0), 0u)
      << console;
  EXPECT_NE(hints.find("725 of 725 records say Inst=it"), std::string::npos) << hints;
  // The hints close the summary and stand in the log too.
  EXPECT_EQ(console.substr(console.size() - hints.size()), hints);
  EXPECT_EQ(hintsOf(testing::readFile(dir.file("bsa.msp.log"))), hints);
  // At 0.4 Da the library is annotated as it should be.
  ASSERT_EQ(testing::runVelmora(dir.path, bsa.string() + " bsa04.msp -r 0.4Da", console), 1);
  EXPECT_EQ(hintsOf(console).find("low-resolution"), std::string::npos) << console;
  // -p n silences them on the console.
  ASSERT_EQ(testing::runVelmora(dir.path, bsa.string() + " bsa.msp -p n", console), 1);
  EXPECT_EQ(hintsOf(console), "");
  const fs::path cho = kShared / "real/mzspeclib/cho_hcd_head.peaks-only.msp";
  ASSERT_EQ(testing::runVelmora(dir.path, cho.string() + " cho.msp", console), 1);
  EXPECT_EQ(hintsOf(console), "") << console;
}

TEST(ClosingHints, AnOffsetLibraryIsToldToRecalibrate) {
  // Thirty records of LGESPK/2 with four peaks 8 ppm above their ions (b2, y2, y3, y4): the
  // median error is past a quarter of the 20 ppm window, yet inside its inner half, so the
  // library is no low-resolution one.
  testing::TempDir dir("recalibration-hint");
  const double ions[] = {171.112804, 244.165551, 331.197580, 460.240173};
  std::string peaks;
  for (double mz : ions) {
    char line[64];
    std::snprintf(line, sizeof line, "%.6f\t1000\n", mz * (1 + 8.05e-6));
    peaks += line;
  }
  std::string library;
  for (int i = 0; i < 30; ++i) library += "Name: LGESPK/2\nComment: Mods=0\nNum peaks: 4\n" + peaks + "\n";
  dir.write("lib.msp", library);
  std::string console;
  ASSERT_EQ(testing::runVelmora(dir.path, "lib.msp out.msp", console), 1);
  EXPECT_EQ(hintsOf(console),
            "Hint: the median error of the 120 b and y labels is 8.1 ppm; the library may need "
            "recalibration\n")
      << console;
  // A handful of labels tells nothing.
  dir.write("lib.msp", library.substr(0, library.size() / 30 * 20));
  ASSERT_EQ(testing::runVelmora(dir.path, "lib.msp out.msp", console), 1);
  EXPECT_EQ(hintsOf(console), "") << console;
}

}  // namespace
}  // namespace velmora
