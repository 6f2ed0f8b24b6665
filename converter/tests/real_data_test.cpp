/*
 * Converts real search-result tables and checks the libraries against a separate, simpler reading
 * of the same tables. Each test is skipped when the shared data is absent, and otherwise goes
 * through convertRealTable, which links a table into a scratch folder, fills in the caller's job
 * and returns the library text. The job and the console stay with the caller, since the later
 * checks need the paths and the printed report. The parameterized test looks at records one by
 * one; the others hold chosen tables against known counts, the report of skipped rows and a
 * companion library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

#include "conversion_run.h"
#include "real_data.h"
#include "text_fields.h"

namespace trascon {
namespace {

using testing::RealTable;

struct TableRow {
  // The charge stays text because it is compared with the text in a record's name; only the
  // precursor m/z needs a tolerance.
  std::string peptide, charge;
  double parent = 0;  // the precursor m/z that Parent= must give
};

// Every row by its scan, read through the header names. The precursor m/z of an MSFragger row
// is its calculated m/z, shifted by the mass difference over the charge when it has observed
// modifications that are no labels.
std::multimap<long long, TableRow> rowsByScan(const std::string& table, bool pglyco) {
  std::istringstream in(testing::readFile(table));
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = splitText(removeChar(line, '"'), '\t');
  // A missing column is recorded as a test failure and reading goes on with column 0, as the
  // helper has to return some index. Both returns must have the type std::size_t for the lambda's
  // type to be deduced.
  auto column = [&](const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return i;
    ADD_FAILURE() << "no column " << name;
    return std::size_t{0};
  };
  const std::size_t scan = column(pglyco ? "Scan" : "Spectrum"), peptide = column("Peptide"),
                    charge = column("Charge"), mz = column(pglyco ? "PrecursorMZ" : "Calculated M/Z");
  // A pGlyco table is not asked for these two columns, as the lookup would record a failure. The 0
  // is a filler that is not used, because shift is empty for pGlyco below.
  const std::size_t delta = pglyco ? 0 : column("Delta Mass"), observed = pglyco ? 0 : column("Observed Modifications");
  std::multimap<long long, TableRow> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = splitText(removeChar(line, '"'), '\t');
    const std::string& s = fieldAt(f, scan);
    // The scan of an MSFragger row follows the first dot of its spectrum name: "run.1093.1093.2"
    // gives 1093. This needs a run name without dots. In a name with no dot at all, npos + 1 wraps
    // to 0 and the whole text is read.
    const long long number = pglyco ? leadingInteger(s) : leadingInteger(s.substr(s.find('.') + 1));
    TableRow row{fieldAt(f, peptide), fieldAt(f, charge), std::stod(fieldAt(f, mz))};
    // The library is expected to write N where the table's peptide has J, so the peptides are made
    // alike before they are compared.
    for (char& c : row.peptide)
      if (c == 'J') c = 'N';
    // The two arms yield a temporary string, and binding it to a const reference keeps it alive to
    // the end of the loop body.
    const std::string& shift = pglyco ? std::string() : fieldAt(f, observed);
    // A calculated m/z of 500.25 with a mass difference of 132.04 at charge 2 becomes 500.25 +
    // 66.02 = 566.27.
    if (!shift.empty() && shift.find("Label:") == std::string::npos)
      row.parent += std::stod(fieldAt(f, delta)) / std::stod(row.charge);
    // Several rows can share a scan, so none may replace another.
    rows.insert({number, row});
  }
  return rows;
}

// Converts a real table in its own folder, with the table's trascon_mods.txt as the installed one.
std::string convertRealTable(const testing::ScratchDir& dir, const RealTable& table, const char* user_mods,
                             std::ostringstream& console, ConverterJob& job) {
  const std::string engine = std::string(table.keyword) == "pGlyco" ? "pglyco" : "msfragger";
  job = testing::makeJob(testing::linkRealTable(dir, table), engine, console);
  // This must follow linkRealTable, which writes the table's own modifications to the same file. A
  // null user_mods leaves those in place.
  if (user_mods != nullptr) dir.write("trascon_mods.txt", user_mods);
  job.data_directory = dir.path().string();
  // The status 1 stands for a completed conversion. An ASSERT can not be used here, since it
  // returns without a value and this function returns a string.
  EXPECT_EQ(runConversion(job), 1) << console.str();
  return testing::readFile(job.output_path);
}

// An unknown name throws, so a misspelled table fails its test at once. The reference stays valid
// because the list of tables is static.
const RealTable& realTable(const std::string& table) {
  for (const RealTable& t : testing::realTables())
    if (table == t.table) return t;
  throw std::invalid_argument(table);
}

class TrasconRealData : public ::testing::TestWithParam<RealTable> {};

TEST_P(TrasconRealData, TableConvertsWithRightChargesParentsAndPlacedModifications) {
  if (!testing::sharedDataPresent()) GTEST_SKIP() << "real data not present";
  const RealTable& table = GetParam();
  testing::ScratchDir dir;
  std::ostringstream console;
  ConverterJob job;
  const std::string msp = convertRealTable(dir, table, nullptr, console, job);
  EXPECT_EQ(testing::countRecords(msp), table.records);

  // Every record names a row of the table with its peptide, charge and precursor m/z, and every
  // group sits on the residue it names, as the annotator's format check demands.
  const auto rows = rowsByScan(job.input_path, job.engine == "pglyco");
  // "Name: PEPTNK/2_1(4,N,Hex)" splits into the peptide PEPTNK, the charge 2, the group count 1
  // and the groups "(4,N,Hex)".
  const std::regex name_line(R"(Name: ([A-Z]+)/([0-9]+)_([0-9]+)(.*))");
  // The minus sign is accepted so that a negative position is read and then refused by the range
  // check.
  const std::regex group(R"(\((-?[0-9]+),([A-Z]),([^)]*)\))");
  long long checked = 0;
  std::istringstream in(msp);
  for (std::string line, comment; std::getline(in, line);) {
    std::smatch name;
    if (!std::regex_match(line, name, name_line)) continue;
    ++checked;
    ASSERT_TRUE(std::getline(in, comment));
    const std::size_t scan_at = comment.find(" scan=");
    ASSERT_EQ(comment.rfind("Comments: Parent=", 0), 0u);
    ASSERT_NE(scan_at, std::string::npos) << comment;
    // "Comments: Parent=" is 17 characters long and " scan=" is 6, hence the two offsets. The
    // assertions above must come first, as they make sure that both texts are there.
    const double parent = std::stod(comment.substr(17, scan_at - 17));
    const std::string peptide = name[1], charge = name[2], groups = name[4];
    bool found = false;
    auto [first, last] = rows.equal_range(leadingInteger(comment.substr(scan_at + 6)));
    // One row of the scan that agrees in all three values is enough; the other rows of that scan
    // belong to other records or to none.
    for (auto row = first; row != last; ++row)
      found |= row->second.peptide == peptide && row->second.charge == charge &&
               std::fabs(row->second.parent - parent) <= 1e-4;
    EXPECT_TRUE(found) << line << "\n" << comment;
    long long count = 0;
    for (std::sregex_iterator g(groups.begin(), groups.end(), group); g != std::sregex_iterator(); ++g, ++count) {
      const long long position = std::stoll((*g)[1]);
      // Positions count from 0, so in PEPTNK the N is at 4. The test must stop here on a bad
      // position, because the next line uses it as an index.
      ASSERT_TRUE(position >= 0 && position < static_cast<long long>(peptide.size())) << line;
      EXPECT_EQ(peptide[position], std::string((*g)[2])[0]) << line;
    }
    // A group that the pattern can not read is not counted, so it shows up here as a difference
    // from the number in the name.
    EXPECT_EQ(count, std::stoll(name[3])) << line;
  }
  // Name lines that do not fit the pattern are passed over by the loop; this total is what reveals
  // them.
  EXPECT_EQ(checked, table.records);
}

INSTANTIATE_TEST_SUITE_P(Tables, TrasconRealData, ::testing::ValuesIn(testing::realTables()),
                         [](const ::testing::TestParamInfo<RealTable>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // fragpipe.psm.tsv becomes fragpipe_psm_tsv. The folder is not part of
                           // the name, so tables must differ in their file names even across
                           // folders.
                           std::string name = info.param.table;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(TrasconRealDataMods, FpicsRecordsPerModificationName) {
  if (!testing::sharedDataPresent()) GTEST_SKIP() << "real data not present";
  testing::ScratchDir dir;
  std::ostringstream console;
  ConverterJob job;
  const std::string msp = convertRealTable(dir, realTable("psm.tsv"), nullptr, console, job);
  // Records holding each name at least once, counted from the table: every assigned
  // modification of every row with a complete spectrum is placed.
  std::map<std::string, long long> records_by_name;
  // Takes the text between a group's last comma and its closing bracket: "(26,Y,Mass317)" gives
  // Mass317.
  const std::regex name(R"(,([^,()]+)\))");
  std::istringstream in(msp);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Name: ", 0) != 0) continue;
    // The set makes a name that sits on two residues of one record count once.
    std::set<std::string> names;
    for (std::sregex_iterator m(line.begin(), line.end(), name); m != std::sregex_iterator(); ++m)
      names.insert((*m)[1]);
    for (const std::string& n : names) ++records_by_name[n];
  }
  // The whole map is compared, so a name that should not occur fails the test as surely as a wrong
  // count.
  EXPECT_EQ(records_by_name, (std::map<std::string, long long>{{"Acetyl", 48}, {"CAM", 263}, {"Diiodo", 56},
                                                               {"Iodo", 340}, {"Mass317", 4}, {"Oxidation", 386}}));
  EXPECT_NE(console.str().find("Records written: 4043 of 4127 rows"), std::string::npos) << console.str();
}

TEST(TrasconRealDataMods, FpicsRowsWithAnUnmappedMassAreReportedOnceAndNotWritten) {
  if (!testing::sharedDataPresent()) GTEST_SKIP() << "real data not present";
  testing::ScratchDir dir;
  std::ostringstream console;
  ConverterJob job;
  // The table's own list without its line for 317.1198. The four records that carry Mass317 are
  // lost, so 4043 becomes 4039, and the rows not written are 4127 - 4039 = 88 = 82 + 2 + 4.
  const std::string msp = convertRealTable(dir, realTable("psm.tsv"), "125.8966\tHY\tIodo\n251.7933\tHY\tDiiodo\n",
                                           console, job);
  EXPECT_EQ(testing::countRecords(msp), 4039);
  EXPECT_EQ(msp.find("Y(317.1198)"), std::string::npos);
  const std::string text = console.str();
  // One unbroken text, so the order of the lines and the absence of other lines between them are
  // checked as well.
  EXPECT_NE(text.find("\nUnknown modification 317.1198 on Y (as 26Y(317.1198) on line 1093): 4 rows not written. "
                      "To convert such rows, add the line 317.1198<TAB>Y<TAB><name> to trascon_mods.txt and give "
                      "Velmora the name with its formula in mod_added.txt.\n"
                      "Records written: 4039 of 4127 rows, to " + job.output_path + ".\n"
                      "Rows not written: 88, listed in " + job.output_path + ".rows-not-written.tsv\n"
                      "  82: spectrum not in the spectrum files\n"
                      "  2: spectrum without its END IONS line\n"
                      "  4: a modification that no table maps\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Unknown modification", text.find("Unknown modification") + 1), std::string::npos);

  // The list holds exactly the rows the summary counts, each with its line, spectrum and reason.
  std::istringstream list(testing::readFile(job.output_path + ".rows-not-written.tsv"));
  std::string line;
  std::getline(list, line);
  EXPECT_EQ(line, "line\tspectrum\treason");
  std::map<std::string, int> by_reason;
  // The line numbers go into a set, so a size of 88 beside reasons that also add up to 88 means
  // that no row is listed twice.
  std::set<long long> lines;
  while (std::getline(list, line)) {
    const std::vector<std::string> cells = splitText(line, '\t');
    ASSERT_EQ(cells.size(), 3u) << line;
    EXPECT_EQ(cells[1].rfind("2024-02-25-KB-NoFAIMS-MV-004-A2.", 0), 0u) << line;
    lines.insert(std::stoll(cells[0]));
    ++by_reason[cells[2]];
  }
  EXPECT_EQ(lines.size(), 88u);
  EXPECT_EQ(by_reason, (std::map<std::string, int>{{"spectrum not in the spectrum files", 82},
                                                   {"spectrum without its END IONS line", 2},
                                                   {"a modification that no table maps", 4}}));
  EXPECT_EQ(lines.count(1093), 1u);  // the first row of the unmapped mass
}

TEST(TrasconRealDataMods, PGlyco3TablesGiveTheCompanionLibraryNamesAndPeaks) {
  // The companion library was made from the same rows, with NeuGc ("G" in pGlyco3) as Sg.
  if (!testing::sharedDataPresent()) GTEST_SKIP() << "real data not present";
  // Comment lines are left out on both sides, so that names and peaks alone decide. The lines are
  // put together again with a newline each, which evens out a missing one at the end.
  auto without_comments = [](const std::string& msp) {
    std::string kept;
    std::istringstream in(msp);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Comments: ", 0) != 0) kept += line + "\n";
    return kept;
  };
  std::string converted;
  // The three libraries are joined and compared as one text, so the tables must come in the order
  // in which the companion library holds them.
  for (const char* table : {"pglyco3-result.txt", "pglyco3-LFQ-result.txt", "pglyco3-result-neu5gc.txt"}) {
    testing::ScratchDir dir;
    std::ostringstream console;
    ConverterJob job;
    converted += convertRealTable(dir, realTable(table), nullptr, console, job);
  }
  EXPECT_EQ(without_comments(converted),
            without_comments(testing::readFile(testing::sharedDataPath("companions/glyread/pglyco3-tables.msp"))));
}

}  // namespace
}  // namespace trascon
