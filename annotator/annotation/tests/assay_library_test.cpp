// The assay library of whole runs. Real libraries (a predicted library with iRT, the pGlyco3
// glycopeptide library, a Trascon conversion of an MSFragger psm.tsv) are written as transition
// tables and taken through OpenMS's TargetedFileConverter (Debian topp) to TraML and to PQP and
// back: every transition comes back with its precursor and product m/z, charges, ion type and
// number, intensity and mzPAF annotation. Their mzSpecLib files keep the records' retention
// time, iRT, collision energy and proteins. A small library shows the selection rules, the
// records left out and the retention-time units, and a faulty one the checked texts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

using Row = std::map<std::string, std::string>;

// The rows of a tab-separated table by its header's column names.
std::vector<Row> readTable(const std::string& text) {
  std::vector<Row> rows;
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> header;
  auto cells = [](const std::string& l) {
    std::vector<std::string> out;
    std::istringstream fields(l);
    for (std::string cell; std::getline(fields, cell, '\t');) out.push_back(cell);
    if (!l.empty() && l.back() == '\t') out.emplace_back();
    return out;
  };
  if (!std::getline(in, line)) return rows;
  header = cells(line);
  while (std::getline(in, line)) {
    const auto c = cells(line);
    EXPECT_EQ(c.size(), header.size()) << line;
    Row row;
    for (size_t i = 0; i < header.size() && i < c.size(); ++i) row[header[i]] = c[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

double number(const Row& row, const std::string& column) { return std::stod(row.at(column)); }

bool haveConverter() { return std::system("command -v TargetedFileConverter >/dev/null 2>&1") == 0; }

void convert(const fs::path& dir, const std::string& in, const std::string& out) {
  const std::string command = "cd '" + dir.string() + "' && TargetedFileConverter -in " + in +
                              " -out " + out + " > " + out + ".log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << testing::readFile(dir / (out + ".log"));
}

// Every transition of `ours` in `back` (each used once): same m/z, charges, number, intensity,
// retention time and annotation; the type too where OpenMS has one for it (a to z ions), else
// "unknown" (OpenMS 2.6 has no Y or oxonium type: their annotation carries them).
void expectSameTransitions(const std::vector<Row>& ours, const std::vector<Row>& back, const std::string& via) {
  ASSERT_EQ(back.size(), ours.size()) << via;
  std::vector<bool> used(back.size(), false);
  for (const Row& t : ours) {
    const bool openms_type = t.at("FragmentType").size() == 1 &&
                             std::string("abcxyz").find(t.at("FragmentType")) != std::string::npos;
    bool found = false;
    for (size_t i = 0; i < back.size() && !found; ++i) {
      const Row& b = back[i];
      if (used[i] || std::abs(number(b, "PrecursorMz") - number(t, "PrecursorMz")) > 1e-4 ||
          std::abs(number(b, "ProductMz") - number(t, "ProductMz")) > 1e-4 ||
          b.at("PrecursorCharge") != t.at("PrecursorCharge") ||
          b.at("ProductCharge") != t.at("ProductCharge") ||
          std::abs(number(b, "LibraryIntensity") - number(t, "LibraryIntensity")) > 0.006 ||
          std::abs(number(b, "NormalizedRetentionTime") - number(t, "NormalizedRetentionTime")) > 1e-4 ||
          b.at("Annotation") != t.at("Annotation") ||
          b.at("FragmentType") != (openms_type ? t.at("FragmentType") : "unknown") ||
          (b.at("FragmentSeriesNumber") != t.at("FragmentSeriesNumber") &&
           // OpenMS keeps no number 0 (a Y0 ion's): it reads as unset.
           !(t.at("FragmentSeriesNumber") == "0" && b.at("FragmentSeriesNumber") == "-1")))
        continue;
      used[i] = found = true;
    }
    EXPECT_TRUE(found) << via << ": " << t.at("TransitionId") << " " << t.at("ProductMz") << " "
                       << t.at("Annotation");
  }
}

struct RealCase {
  const char* name;
  const char* library;  // under shared/data; empty: Trascon's conversion of `table`
  const char* table;    // under shared/data/real, with its spectra in companions/
  const char* args;
  bool glycopeptides;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << c.name; }

class RealAssay : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealAssay, EveryTransitionSurvivesOpenMS) {
  const RealCase& c = GetParam();
  const fs::path shared = VELMORA_SHARED_DATA_DIR;
  testing::TempDir dir("assay");
  dir.write("mod_added.txt", "");
  fs::path library;
  if (*c.library) {
    library = shared / c.library;
    if (!fs::exists(library)) GTEST_SKIP() << library << " is not present";
  } else {
    const fs::path table = shared / "real" / c.table;
    if (!fs::exists(table)) GTEST_SKIP() << table << " is not present";
    fs::create_symlink(table, dir.file(table.filename()));
    for (const auto& e : fs::directory_iterator(shared / "companions" / table.parent_path().filename()))
      if (e.path().extension() == ".mgf") fs::create_symlink(e.path(), dir.file(e.path().filename()));
    std::string console;
    ASSERT_EQ(testing::runProgram(dir.path, VELMORA_TRASCON_BINARY, table.filename().string() + " MSFragger", console), 1)
        << console;
    library = dir.file(table.stem().string() + ".msp");
    ASSERT_TRUE(fs::exists(library)) << console;
  }
  std::string console;
  ASSERT_EQ(testing::runVelmora(dir.path, "'" + library.string() + "' out.msp --assay-library assay.tsv "
                                              "--mzspeclib out.mzSpecLib.txt " + c.args,
                                console),
            1)
      << console;
  const std::vector<Row> ours = readTable(testing::readFile(dir.file("assay.tsv")));
  ASSERT_FALSE(ours.empty()) << console;
  // Per record: 3 to 6 transitions, the strongest at 10,000, b and y ions (and the glycan
  // families asked for) of charge at most the precursor's.
  std::map<std::string, std::vector<const Row*>> groups;
  for (const Row& t : ours) groups[t.at("TransitionGroupId")].push_back(&t);
  bool glycan_ion = false;
  for (const auto& [group, rows] : groups) {
    EXPECT_GE(rows.size(), 3u) << group;
    EXPECT_LE(rows.size(), 6u) << group;
    EXPECT_EQ(rows.front()->at("LibraryIntensity"), "10000.00") << group;
    for (const Row* t : rows) {
      const std::string& type = t->at("FragmentType");
      EXPECT_TRUE(type == "b" || type == "y" || (c.glycopeptides && (type == "Y" || type[0] == 'r'))) << type;
      glycan_ion |= type == "Y" || type[0] == 'r' || t->at("Annotation").find("-C") != std::string::npos;
      EXPECT_LE(std::stoi(t->at("ProductCharge")), std::abs(std::stoi(t->at("PrecursorCharge"))));
      EXPECT_EQ(t->at("Decoy"), "0");
      EXPECT_FALSE(t->at("ProteinId").empty());
    }
  }
  EXPECT_EQ(glycan_ion, c.glycopeptides);
  // The mzSpecLib file keeps the retention time (iRT here), collision energy and proteins.
  const std::string standard = testing::readFile(dir.file("out.mzSpecLib.txt"));
  const std::string name = c.name;
  if (name == "prosit") {
    EXPECT_NE(standard.find("\nMS:1000896|normalized retention time=10.760000228881836\n"), std::string::npos);
    EXPECT_NE(standard.find("\nMS:1000045|collision energy=10\n"), std::string::npos);
  } else {
    EXPECT_NE(standard.find("MS:1000894|retention time="), std::string::npos);
    EXPECT_NE(standard.find("UO:0000000|unit=UO:0000010|second"), std::string::npos);
    EXPECT_NE(standard.find("MS:1003057|scan number="), std::string::npos);
  }
  if (name == "trascon") {
    EXPECT_NE(standard.find("\nMS:1000885|protein accession=sp|"), std::string::npos);
  }

  if (!haveConverter())
    GTEST_SKIP() << "TargetedFileConverter (Debian topp, installed by scripts/setup.sh) is not on PATH";
  convert(dir.path, "assay.tsv", "assay.TraML");
  convert(dir.path, "assay.TraML", "traml.tsv");
  expectSameTransitions(ours, readTable(testing::readFile(dir.file("traml.tsv"))), "TraML");
  convert(dir.path, "assay.tsv", "assay.pqp");
  convert(dir.path, "assay.pqp", "pqp.tsv");
  expectSameTransitions(ours, readTable(testing::readFile(dir.file("pqp.tsv"))), "PQP");
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, RealAssay,
    ::testing::Values(RealCase{"prosit", "real/spectrum_io/myPrositLib.msp", "", "", false},
                      RealCase{"pglyco", "companions/glyread/pglyco3-tables.msp", "", "--assay-ions Y,b\\',y\\',oxonium", true},
                      RealCase{"trascon", "", "psm_utils/fragpipe.psm.tsv", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Per record: the 3 most intense peaks whose first label is a b or y ion of charge at most the
// precursor's, an ion once; isotope and precursor peaks left out; RT in seconds or minutes,
// iRT first; records without a retention time or with too few transitions left out, counted
// and told.
TEST(AssayLibrary, SelectionRulesAndRecordsLeftOut) {
  testing::TempDir dir("assay-rules");
  dir.write("mod_added.txt", "");
  // GAGR (1+): y1 175.1190, b2 129.0659, b3 186.0873, y2 232.1404 (+i at 233.14), p 388.2201.
  const std::string peaks =
      "Num peaks: 7\n129.0659\t40\n175.1190\t100\n176.1220\t90\n186.0873\t30\n232.1404\t50\n"
      "233.1437\t45\n388.2201\t500\n\n";
  dir.write("rules.msp",
            "Name: GAGR/1\nComment: Mods=0 Parent=388.2201 RT=5.5min iRT=33.5 Protein=\"sp|P1|ONE first; sp|P2|TWO\"\n" + peaks +
            "Name: GAGR/1\nComment: Mods=0 Parent=388.2201 RT=120\n" + peaks +
            "Name: GAGR/1\nComment: Mods=0 Parent=388.2201 RT=7.25min\n" + peaks +
            "Name: GAGR/1\nComment: Mods=0 Parent=388.2201\n" + peaks +
            "Name: GAGR/1\nComment: Mods=0 Parent=388.2201 RT=nan\n" + peaks +
            "Name: GAGR/1\nComment: Mods=0 Parent=388.2201 RT=60\nNum peaks: 3\n129.0659\t40\n175.1190\t100\n388.2201\t500\n\n");
  std::string console;
  ASSERT_EQ(testing::runVelmora(dir.path, "rules.msp out.msp --assay-library a.tsv --assay-fragments 3 "
                                          "--assay-min-fragments 2",
                                console),
            1)
      << console;
  const std::vector<Row> rows = readTable(testing::readFile(dir.file("a.tsv")));
  ASSERT_EQ(rows.size(), 9u + 2u) << testing::readFile(dir.file("a.tsv"));
  struct Expected {
    const char* group;
    const char* product;
    const char* intensity;
    const char* type;
    const char* number;
    const char* time;
    const char* protein;
  };
  // y1 (100), y2 (50), b2 (40); b3 (30) is fourth; the isotope and precursor peaks are none.
  const Expected expected[] = {
      {"L1_GAGR_1", "175.118952", "10000.00", "y", "1", "33.5000", "sp|P1|ONE;sp|P2|TWO"},
      {"L1_GAGR_1", "232.140416", "5000.00", "y", "2", "33.5000", "sp|P1|ONE;sp|P2|TWO"},
      {"L1_GAGR_1", "129.065854", "4000.00", "b", "2", "33.5000", "sp|P1|ONE;sp|P2|TWO"},
      {"L12_GAGR_1", "175.118952", "10000.00", "y", "1", "120.0000", "unknown_GAGR"},
      {"L12_GAGR_1", "232.140416", "5000.00", "y", "2", "120.0000", "unknown_GAGR"},
      {"L12_GAGR_1", "129.065854", "4000.00", "b", "2", "120.0000", "unknown_GAGR"},
      {"L23_GAGR_1", "175.118952", "10000.00", "y", "1", "435.0000", "unknown_GAGR"},
      {"L23_GAGR_1", "232.140416", "5000.00", "y", "2", "435.0000", "unknown_GAGR"},
      {"L23_GAGR_1", "129.065854", "4000.00", "b", "2", "435.0000", "unknown_GAGR"},
      {"L56_GAGR_1", "175.118952", "10000.00", "y", "1", "60.0000", "unknown_GAGR"},
      {"L56_GAGR_1", "129.065854", "4000.00", "b", "2", "60.0000", "unknown_GAGR"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const Expected& e = expected[i];
    EXPECT_EQ(r.at("TransitionGroupId"), e.group) << i;
    EXPECT_EQ(r.at("TransitionId"), std::string(e.group) + "_" + std::to_string(i % 3 + 1)) << i;
    EXPECT_NEAR(number(r, "ProductMz"), std::stod(e.product), 2e-6) << i;
    EXPECT_EQ(r.at("LibraryIntensity"), e.intensity) << i;
    EXPECT_EQ(r.at("FragmentType"), e.type) << i;
    EXPECT_EQ(r.at("FragmentSeriesNumber"), e.number) << i;
    EXPECT_EQ(r.at("NormalizedRetentionTime"), e.time) << i;
    EXPECT_EQ(r.at("ProteinId"), e.protein) << i;
    EXPECT_EQ(r.at("FragmentLossType"), "noloss") << i;
    EXPECT_EQ(r.at("PeptideSequence"), "GAGR");
    EXPECT_EQ(r.at("ModifiedPeptideSequence"), "GAGR");
  }
  EXPECT_NE(console.find("\nAssay library: a.tsv (4 records, 11 transitions; 2 left out without a retention time)\n"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("! line 46: RT=nan is not a finite number; left out of a.tsv.\n"), std::string::npos)
      << console;
  EXPECT_NE(console.find("Hint: 2 records have no retention time"), std::string::npos) << console;

  // At least three transitions by default: the last record (two) is left out and counted.
  ASSERT_EQ(testing::runVelmora(dir.path, "rules.msp out.msp --assay-library b.tsv --assay-fragments 3", console), 1);
  EXPECT_EQ(readTable(testing::readFile(dir.file("b.tsv"))).size(), 9u);
  EXPECT_NE(console.find("\nAssay library: b.tsv (3 records, 9 transitions; 1 left out with fewer than 3 "
                         "transitions; 2 left out without a retention time)\n"),
            std::string::npos)
      << console;
}

TEST(AssayLibrary, UsageErrors) {
  testing::TempDir dir("assay-usage");
  dir.write("in.msp", "Name: GAGR/1\nComment: Mods=0 Parent=388.2201\nNum peaks: 1\n175.1190\t100\n\n");
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--assay-fragments 4", "give --assay-library <file.tsv> too"},
      {"--assay-library a.tsv --assay-fragments 0", "--assay-fragments \"0\" is not accepted"},
      {"--assay-library a.tsv --assay-min-fragments x", "--assay-min-fragments \"x\" is not accepted"},
      {"--assay-library a.tsv --assay-min-fragments 7", "--assay-min-fragments 7 is above --assay-fragments 6"},
      {"--assay-library a.tsv --assay-ions Y,c", "--assay-ions \"c\" is no ion type"},
      {"--assay-library", "option --assay-library needs a value"},
      {"--assay-library in.msp", "the input in.msp and the assay library in.msp are one file"},
      {"--assay-library out.msp", "the output out.msp and the assay library out.msp are one file"},
  };
  for (const auto& c : cases) {
    std::string console;
    EXPECT_EQ(testing::runVelmora(dir.path, std::string("in.msp out.msp ") + c.args, console), 255) << c.args;
    EXPECT_NE(console.find(c.message), std::string::npos) << c.args << "\n" << console;
    EXPECT_FALSE(fs::exists(dir.file("a.tsv"))) << c.args;
  }
}

// Texts of the library go into the mzSpecLib file checked: control characters become blanks (a
// line feed in the file's name starts no attribute line of its own), names ProForma cannot hold
// are written as formulas, and values that are no finite number are left out with a warning.
TEST(AssayLibrary, MzSpecLibTextsChecked) {
  testing::TempDir dir("mzspeclib-texts");
  dir.write("mod_added.txt", "Odd]|name\tC2H2\nLabel\tZyH2\n");
  dir.write("in.msp",
            "Name: GAGRK/1_2(1,A,Odd]|name)(4,K,Label)\nComment: Parent=inf RT=1e400 iRT=nan "
            "Collision_energy=-inf Protein=\"A\x07" "B\" Note=\"x\ty\"\nNum peaks: 1\n175.1190\t100\n\n");
  const std::string evil = "lib\nMS:1003187|library identifier=injected.txt";
  std::string console;
  ASSERT_EQ(testing::runVelmora(dir.path, "in.msp out.msp --mzspeclib '" + evil + "'", console),
            1)
      << console;
  ASSERT_TRUE(fs::exists(dir.file(evil))) << console;
  const std::string text = testing::readFile(dir.file(evil));
  // Tabs only between the fields of peak lines.
  const std::string attributes = text.substr(0, text.find("<Peaks>"));
  for (char ch : attributes) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << int(ch);
  EXPECT_EQ(text.find("\nMS:1003187"), std::string::npos) << text;
  EXPECT_NE(text.find("MS:1003188|library name=lib MS:1003187|library identifier=injected\n"), std::string::npos) << text;
  EXPECT_NE(text.find("proforma peptidoform ion notation=GA[Formula:C2H2]GRK[+231.1786]/1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("MS:1000885|protein accession=A B\n"), std::string::npos) << text;
  EXPECT_NE(text.find("other attribute value=x y\n"), std::string::npos) << text;
  for (const char* left_out : {"precursor monoisotopic m/z=", "retention time=", "collision energy=", "=inf", "=nan"})
    EXPECT_EQ(text.find(left_out), std::string::npos) << left_out << "\n" << text;
  for (const char* warning : {"Parent=inf", "RT=1e400", "iRT=nan", "Collision_energy=-inf"})
    EXPECT_NE(console.find(std::string("! line 2: ") + warning + " is not a finite number; left out of lib"),
              std::string::npos)
        << warning << "\n" << console;
}

}  // namespace
}  // namespace velmora
