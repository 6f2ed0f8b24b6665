// Glycan compositions of a record: glycan formulas, prefix and suffix units, composition
// numbers, the report of glycans left without a formula, and the refusal of glycans too large
// to enumerate. (The sub-compositions themselves are pinned with the glycopeptide ions.)

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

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
  AnnotatorContext ctx;
};

TEST_F(GlycanCompositions, GlycanFormulaIsTheSumOfItsUnits) {
  // 2 x C8H13NO5 + 5 x C6H10O5, every symbol in byte order with its count.
  EXPECT_EQ(parsed("AVNKTQPSVR", 2, "1/2,N,G:G2H5").glycan_rows.at("G:G2H5").formula, "C46H76N2O35");
  // Repeated codes add up.
  EXPECT_EQ(parsed("AVNKTQPSVR", 2, "1/2,N,G:H5G1G1").glycan_rows.at("G:H5G1G1").formula, "C46H76N2O35");
  EXPECT_EQ(parsed("AVNKTQPSVR", 2, "1/2,N,G:GNa").glycan_rows.at("G:GNa").formula, "C8H12N1Na1O5");
}

TEST_F(GlycanCompositions, PrefixAndSuffixUnitsAndHexNAcCounts) {
  const SpectrumRecord r = parsed("AVNKTQPSVR", 2, "1/2,N,G:G2H5");
  EXPECT_EQ(r.glycan_unit_totals.at("G"), 2);
  EXPECT_EQ(r.glycan_unit_totals.at("H"), 5);
  EXPECT_EQ(r.glycan_unit_totals.at("F"), 0);
  // Residue 3 carries the glycan: prefixes of 3 or more residues, suffixes of 8 or more.
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(r.prefix_glycan_units.count(k), k >= 3 ? 1u : 0u) << k;
    EXPECT_EQ(r.suffix_glycan_units.count(k), k >= 8 ? 1u : 0u) << k;
    EXPECT_EQ(r.prefix_hexnac_count.at(k), k >= 3 ? 2 : 0) << k;
    EXPECT_EQ(r.prefix_composition_index.at(k), k >= 3 ? 1 : 0) << k;
  }
  EXPECT_EQ(r.prefix_glycan_units.at(5).at("H"), 5);
  EXPECT_EQ(r.glycan_composition_index.at("G2H5"), 1);
  EXPECT_EQ(r.glycan_composition_count, 1);
  EXPECT_EQ(r.whole_glycan_index, 1);
  EXPECT_EQ(r.glycan_name_count.at("G:G2H5"), 1);
}

TEST_F(GlycanCompositions, TwoGlycansNumberEachDistinctComposition) {
  // G1H3 on residue 3 and F1 on residue 9 of 10.
  const SpectrumRecord r = parsed("AVNKTQPSNR", 2, "2/2,N,G:G1H3/8,N,G:F");
  EXPECT_EQ(r.glycan_composition_index.at("G1H3"), 1);        // prefixes 3..8
  EXPECT_EQ(r.glycan_composition_index.at("F1G1H3"), 2);      // prefixes 9, 10
  EXPECT_EQ(r.glycan_composition_index.at("F1"), 3);          // suffixes 2..7
  EXPECT_EQ(r.glycan_composition_count, 3);
  EXPECT_EQ(r.whole_glycan_index, 2);
  EXPECT_EQ(r.prefix_hexnac_count.at(5), 1);
  EXPECT_EQ(r.suffix_hexnac_count.at(5), 0);
  EXPECT_EQ(r.suffix_hexnac_count.at(8), 1);
}

TEST_F(GlycanCompositions, RecordWithoutGlycanHasNoComposition) {
  const SpectrumRecord r = parsed("PEPTIDEK", 2, "0");
  EXPECT_EQ(r.whole_glycan_index, 0);
  EXPECT_EQ(r.glycan_composition_count, 0);
  EXPECT_TRUE(r.prefix_glycan_units.empty());
}

TEST_F(GlycanCompositions, GlycanWithoutFormulaIsReportedOnTheConsole) {
  // A record of charge 0 registers no glycan site, so its glycan row keeps its placeholder.
  const SpectrumRecord r = parsed("AVNKTQPSVR", 0, "1/2,N,G:G2H5");
  EXPECT_EQ(ctx.console_text, "G:G2H5has G: G:2\n");
  EXPECT_EQ(r.whole_glycan_index, 0);
  EXPECT_EQ(ctx.ok, 1);  // the run goes on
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
