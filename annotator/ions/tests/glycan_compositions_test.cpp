// Glycan compositions of a record: glycan formulas, unit totals, the units and HexNAc counts
// of every prefix and suffix, the report of glycans left without a formula, and the refusal of
// glycans too large to enumerate. (The sub-compositions themselves are pinned with the glycopeptide ions.)

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chemistry/glyco_chemistry.h"
#include "ions/glycan_compositions.h"
#include "test_support/glyco_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

class GlycanCompositions : public ::testing::Test {
 protected:
  void SetUp() override { testing::loadShippedDictionaries(ctx); }

  // Interpretation only: charge, modifications and the glycan compositions.
  SpectrumRecord parsed(const std::string& sequence, int charge, const std::string& mods,
                        int* result = nullptr) {
    return testing::interpretedRecord(ctx, sequence, charge, mods, 7, result);
  }
  // The formula of the record's own row of that name ("none" without one).
  static std::string ownFormula(const std::vector<GlycanRow>& rows, const std::string& name) {
    for (const GlycanRow& row : rows)
      if (row.name == name) return row.formula;
    return "none";
  }
  int total(const SpectrumRecord& r, const char* code) const {
    return glycanUnitTotal(r, ctx.tables().glyco_chemistry, code);
  }
  // The units a prefix or suffix of k residues carries, as the site form writes them: codes in
  // byte order, each with its count ("F1G1H3"; empty for none).
  std::string carried(const SpectrumRecord& r, bool suffix, int k) const {
    const std::vector<GlycanUnit>& units = ctx.tables().glyco_chemistry.units;
    const std::vector<int32_t>& rows = suffix ? r.suffix_glycan_units : r.prefix_glycan_units;
    std::map<std::string, int32_t> by_code;
    for (size_t u = 0; u < units.size(); ++u) {
      const size_t at = static_cast<size_t>(k) * units.size() + u;
      if (at < rows.size() && rows[at] > 0) by_code[units[u].code] = rows[at];
    }
    std::string text;
    for (const auto& [code, count] : by_code) text += code + std::to_string(count);
    return text;
  }
  AnnotatorContext ctx;
};

TEST_F(GlycanCompositions, GlycanFormulaIsTheSumOfItsUnits) {
  // 2 x C8H13NO5 + 5 x C6H10O5, every symbol in byte order with its count.
  EXPECT_EQ(ownFormula(parsed("AVNKTQPSVR", 2, "1/2,N,G:G2H5").glycan_rows, "G:G2H5"), "C46H76N2O35");
  // Repeated codes add up.
  EXPECT_EQ(ownFormula(parsed("AVNKTQPSVR", 2, "1/2,N,G:H5G1G1").glycan_rows, "G:H5G1G1"), "C46H76N2O35");
  EXPECT_EQ(ownFormula(parsed("AVNKTQPSVR", 2, "1/2,N,G:GNa").glycan_rows, "G:GNa"), "C8H12N1Na1O5");
}

TEST_F(GlycanCompositions, PrefixAndSuffixUnitsAndHexNAcCounts) {
  const SpectrumRecord r = parsed("AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  EXPECT_EQ(total(r, "G"), 2);
  EXPECT_EQ(total(r, "H"), 5);
  EXPECT_EQ(total(r, "F"), 0);
  EXPECT_EQ(total(r, "X"), 0);  // no such unit
  // Residue 3 carries the glycan: prefixes of 3 or more residues, suffixes of 8 or more.
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(carried(r, false, k), k >= 3 ? "G2H5" : "") << k;
    EXPECT_EQ(carried(r, true, k), k >= 8 ? "G2H5" : "") << k;
    EXPECT_EQ(r.prefix_hexnac_count.at(static_cast<size_t>(k)), k >= 3 ? 2 : 0) << k;
    EXPECT_EQ(r.suffix_hexnac_count.at(static_cast<size_t>(k)), k >= 8 ? 2 : 0) << k;
  }
  ASSERT_EQ(r.glycan_names.size(), 1u);
  EXPECT_EQ(r.glycan_names[0].name, "G:G2H5");
  EXPECT_EQ(r.glycan_names[0].sites, 1);
}

TEST_F(GlycanCompositions, SitesByPositionNamesAndRowsByName) {
  // Given out of order; the same glycan at two sites, another at a third.
  const SpectrumRecord r = parsed("AVNKTQPSNR", 2, "3/8,N,G:H5/2,N,G:G2/7,S,G:H5");
  ASSERT_EQ(r.glycan_sites.size(), 3u);
  EXPECT_EQ(r.glycan_sites[0].position, 2);
  EXPECT_EQ(r.glycan_sites[0].name, "G:G2");
  EXPECT_EQ(r.glycan_sites[1].position, 7);
  EXPECT_EQ(r.glycan_sites[2].position, 8);
  ASSERT_EQ(r.glycan_names.size(), 2u);
  EXPECT_EQ(r.glycan_names[0].name, "G:G2");
  EXPECT_EQ(r.glycan_names[0].sites, 1);
  EXPECT_EQ(r.glycan_names[1].name, "G:H5");
  EXPECT_EQ(r.glycan_names[1].sites, 2);
  ASSERT_EQ(r.glycan_rows.size(), 2u);
  EXPECT_EQ(r.glycan_rows[0].name, "G:G2");
  EXPECT_EQ(r.glycan_rows[1].name, "G:H5");
  EXPECT_EQ(ownFormula(r.glycan_rows, "G:H5"), "C30H50O25");
  EXPECT_EQ(total(r, "H"), 10);
  // The Y ions' peptide loses every glycan once per site: its negated atoms.
  EXPECT_EQ(r.glycan_names[1].negated.counts[static_cast<size_t>(ctx.tables().hydrogen_symbol)], -50);
}

TEST_F(GlycanCompositions, TwoGlycansAddUpInTheFragmentsHoldingBoth) {
  // G1H3 on residue 3 and F1 on residue 9 of 10.
  const SpectrumRecord r = parsed("AVNKTQPSNR", 2, "2/2,N,G:G1H3/8,N,G:F");
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(carried(r, false, k), k >= 9 ? "F1G1H3" : k >= 3 ? "G1H3" : "") << k;
    EXPECT_EQ(carried(r, true, k), k >= 8 ? "F1G1H3" : k >= 2 ? "F1" : "") << k;
  }
  EXPECT_EQ(r.prefix_hexnac_count.at(5), 1);
  EXPECT_EQ(r.suffix_hexnac_count.at(5), 0);
  EXPECT_EQ(r.suffix_hexnac_count.at(8), 1);
  // Counts of one unit at two sites add up; HexNAc counts stop at two.
  const SpectrumRecord three = parsed("AVNKTQPSNR", 2, "2/2,N,G:G3H3/8,N,G:G1");
  EXPECT_EQ(total(three, "G"), 4);
  EXPECT_EQ(carried(three, false, 10), "G4H3");
  EXPECT_EQ(three.prefix_hexnac_count.at(10), 2);
  EXPECT_EQ(three.suffix_hexnac_count.at(2), 1);
}

TEST_F(GlycanCompositions, RecordWithoutGlycanHasNoComposition) {
  const SpectrumRecord r = parsed("PEPTIDEK", 2, "0");
  EXPECT_TRUE(r.prefix_glycan_units.empty());
  EXPECT_TRUE(r.suffix_glycan_units.empty());
  EXPECT_EQ(total(r, "G"), 0);
}

TEST_F(GlycanCompositions, GlycanWithoutFormulaIsReportedOnTheConsole) {
  // A record of charge 0 registers no glycan site, so its glycan row keeps its placeholder.
  const SpectrumRecord r = parsed("AVNKTQPSVR", 0, "1/2,N,G:G2H5");
  EXPECT_EQ(ctx.console_text, "G:G2H5has G: G:2\n");
  EXPECT_EQ(carried(r, false, 10), "");
  EXPECT_EQ(ctx.ok, 1);  // the run goes on
}

TEST(GlycanRowsWithoutFormula, AreToldWithTheLoadedOnesInNameOrder) {
  // Loaded rows holding a placeholder are told with every glycopeptide record, the record's own
  // among them by name; a row of its own with a formula replaces the loaded one of its name.
  testing::TempDir dir("glycan-rows");
  dir.write("mod_added.txt", "Aaa\tG:1\nG:G2H5\tG:7\nZzz\tG:3\n");
  dir.write("in.msp",
            "Name: AVNKTQPSVR/0\nComment: Mods=1/2,N,G:H3\nNum peaks: 2\n204.0867 50\n1156.5114 100\n\n"
            "Name: AVNKTQPSVR/2\nComment: Mods=1/2,N,G:G2H5\nNum peaks: 2\n204.0867 50\n1156.5114 100\n\n");
  std::string console;
  testing::runVelmora(dir.path, "in.msp out.msp -t 1", console);
  EXPECT_NE(console.find("Annotate spectra:"
                         "Aaahas G: G:1\nG:G2H5has G: G:7\nG:H3has G: G:2\nZzzhas G: G:3\n"
                         "Aaahas G: G:1\nZzzhas G: G:3\ndone\n"),
            std::string::npos)
      << console;
}

TEST_F(GlycanCompositions, TooManySubCompositionsStopTheRun) {
  // (316 + 1) x (316 + 1) - 1 = 100488 sub-compositions: refused before any is made.
  int result = 1;
  const SpectrumRecord r = parsed("AVNKTQPSVR", 2, "1/2,N,G:G316H316", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ctx.ok, 0);
  EXPECT_EQ(ctx.log,
            "! line 7: glycan G:G316H316 on AVNKTQPSVR/2 would give more than 100000 "
            "sub-compositions; such a glycan cannot be annotated.\n");
}

TEST_F(GlycanCompositions, SubCompositionLimitCases) {
  struct Case {
    const char* mods;
    int charge;
    const char* refusal;  // what the message says, empty when the record is taken
  };
  const Case cases[] = {
      {"1/2,N,G:G99H999", 2, ""},                  // 100 x 1000 - 1 = 99999
      {"1/2,N,G:G4H19999", 2, ""},                 // 5 x 20000 - 1 = 99999
      {"1/2,N,G:G100000", 2, ""},                  // exactly 100000
      {"1/2,N,G:G100001", 2, "100000 sub-compositions;"},
      {"1/2,N,G:G999999999G999999999", 2, "100000 sub-compositions;"},  // far beyond any glycan
      {"2/2,N,G:G99H500/8,N,G:H499", 2, ""},        // the units of both glycans add up
      {"2/2,N,G:G99H500/8,N,G:H500", 2, "100000 sub-compositions;"},
      // sub-compositions times charges: 200000 at the most
      {"1/2,N,G:G40000", 5, ""},
      {"1/2,N,G:G40001", 5, "200000 sub-compositions over its 5 charges;"},
      {"1/2,N,G:G100000", 3, "200000 sub-compositions over its 3 charges;"},
      {"1/2,N,G:G100000", -2, ""},
      {"1/2,N,G:G2020", 99, ""},
      {"1/2,N,G:G2021", -99, "200000 sub-compositions over its 99 charges;"},
      {"1/2,N,G:G100000", 0, ""},                  // charge 0 makes no glycan ions
  };
  for (const Case& c : cases) {
    AnnotatorContext fresh;
    testing::loadShippedDictionaries(fresh);
    SpectrumRecord r;
    r.sequence = "AVNKTQPSNR";
    r.charge = c.charge;
    r.mods = c.mods;
    prepareCharge(r, fresh);
    const bool accepted = *c.refusal == '\0';
    ModificationSites sites;
    EXPECT_EQ(parseModifications(r, fresh.tables(), fresh, sites), accepted ? 1 : 0)
        << c.mods << " /" << c.charge;
    if (accepted)
      EXPECT_EQ(fresh.log.find("would give more than"), std::string::npos) << c.mods;
    else
      EXPECT_NE(fresh.log.find(c.refusal), std::string::npos) << c.mods << " /" << c.charge;
  }
}

TEST_F(GlycanCompositions, NegativeUnitCountIsRefused) {
  int result = 1;
  parsed("AVNKTQPSVR", 2, "1/2,N,G:G2H-1", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ctx.log, "! line 7: glycan G:G2H-1 on AVNKTQPSVR/2 has a negative unit count.\n");
}

}  // namespace
}  // namespace velmora
