// Internal fragments: which pieces are admitted and by which rule, their variants, formulas
// and m/z, the tryptic-rule bookkeeping, and the codes of the two paths.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "chemistry/formula.h"
#include "ions/internal_fragments.h"
#include "test_support/plain_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using Names = std::set<std::string>;
using Numbers = std::map<std::string, int32_t>;

class InternalFragments : public ::testing::Test {
 protected:
  void SetUp() override { testing::loadShippedDictionaries(ctx); }

  SpectrumRecord fragmentsOf(const std::string& sequence, const std::string& mods = "0",
                             int charge = 2, IonPath path = IonPath::kPlain) {
    SpectrumRecord r = testing::interpretedRecord(ctx, sequence, charge, mods);
    EXPECT_EQ(addInternalFragments(r, ctx, path), 1);
    return r;
  }
  static Names names(const SpectrumRecord& r) {
    Names out;
    for (const auto& [name, charges] : r.internal_formula_table) out.insert(name);
    return out;
  }
  AnnotatorContext ctx;
};

struct AdmissionCase {
  const char* sequence;
  const char* mods;
  Names fragments;
  Numbers tryptic_numbers;  // internal_frag_names
};

void PrintTo(const AdmissionCase& c, std::ostream* os) { *os << c.sequence << " " << c.mods; }

class Admission : public InternalFragments, public ::testing::WithParamInterface<AdmissionCase> {};

TEST_P(Admission, AdmittedFragmentsAndTrypticNumbers) {
  const auto& c = GetParam();
  const SpectrumRecord r = fragmentsOf(c.sequence, c.mods);
  EXPECT_EQ(names(r), c.fragments);
  EXPECT_EQ(r.internal_frag_names, c.tryptic_numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Admission,
    ::testing::Values(
        // Three residues leave no inner piece; four leave residues 2-3 only.
        AdmissionCase{"APK", "0", {}, {}},
        AdmissionCase{"APEK", "0", {"PE", "PE-CO"}, {}},
        AdmissionCase{"AGGK", "0", {"GG"}, {{"GG", 3}}},
        // AS: P follows (and it ends in S); PE: starts with P; SP: tryptic, 6 - 2 = 4.
        AdmissionCase{"GASPEK", "0", {"AS", "AS-H2O", "PE", "PE-CO", "SP"}, {{"SP", 4}}},
        // Length 10, tryptic: two-letter pieces from 0-based position 4 on (10 - 4 = 6).
        AdmissionCase{"GAVLIFWYMK",
                      "0",
                      {"IF", "FW", "WY", "YM"},
                      {{"IF", 6}, {"FW", 5}, {"WY", 4}, {"YM", 3}}},
        // KR (two basic residues) is admitted anywhere; its second occurrence, where the
        // tryptic rule would also hold, is not entered again.
        AdmissionCase{"AKRAKRGK", "0", {"KR", "RA", "AK", "RG"},
                      {{"RA", 6}, {"AK", 5}, {"RG", 3}}},
        // Not tryptic: only the glutamate rule admits AE and EG.
        AdmissionCase{"GAEGGA", "0", {"AE", "EG"}, {}},
        // A modified glutamate is written e and does not count as E.
        AdmissionCase{"GAEGGA", "1/2,E,Methylation", {}, {}},
        // A modified proline starting the piece is written p and does not count either, but
        // a modified proline after the piece does (the sequence letter is read there).
        AdmissionCase{"GAGPGGA", "1/3,P,Oxidation", {"AG"}, {}}));

TEST_F(InternalFragments, RepeatedPieceKeepsItsFirstAdmission) {
  // GAEGAE...: AE is admitted at position 1 by the glutamate rule; at position 4 the tryptic
  // rule would also record it, but a piece is entered once.
  const SpectrumRecord r = fragmentsOf("GAEGAEGK");
  EXPECT_TRUE(r.internal_seen.count("AE"));
  EXPECT_FALSE(r.internal_frag_names.count("AE"));
}

TEST_F(InternalFragments, FormulaAndMzOfAPieceAndItsVariants) {
  SpectrumRecord r = fragmentsOf("GASPEK");
  // AS: 1.007825 + A (C3H5NO, 71.03711378515) + S (C3H5NO2, 87.03202840472) - 0.00055.
  const IonEntry& as = r.internal_formula_table.at("AS").at(1);
  EXPECT_NEAR(as.mz, 159.07641718987, 1e-9);
  EXPECT_EQ(canonicalText(as.formula, ctx.symbols), "C6H11N2O3");
  const IonEntry& water = r.internal_formula_table.at("AS-H2O").at(1);
  EXPECT_NEAR(water.mz, 159.07641718987 - 18.010565, 1e-9);
  EXPECT_EQ(canonicalText(water.formula, ctx.symbols), "C6H9N2O2");
  // PE: 1.007825 + P (C5H7NO) + E (C5H7NO3) - 0.00055; less CO 27.994915.
  EXPECT_NEAR(r.internal_formula_table.at("PE").at(1).mz, 227.10263193836, 1e-9);
  EXPECT_NEAR(r.internal_formula_table.at("PE-CO").at(1).mz, 199.10771693836, 1e-9);
  EXPECT_EQ(canonicalText(r.internal_formula_table.at("PE-CO").at(1).formula, ctx.symbols),
            "C9H15N2O3");
  // All singly charged, under the plain internal-fragment code, in ascending m/z.
  const auto& ions = r.theo_ions.ions(plain_code::kInternal);
  ASSERT_EQ(ions.size(), 5u);
  EXPECT_EQ(ions.front().name, "AS-H2O");
  for (const TheoIon& ion : ions) EXPECT_EQ(ion.charge, 1);
}

TEST_F(InternalFragments, NegativeRecordCarriesOneHydrogenLess) {
  SpectrumRecord r = fragmentsOf("GASPEK", "0", -2);
  const IonEntry& as = r.internal_formula_table.at("AS").at(1);
  // -1.007825 + A + S + 0.00055
  EXPECT_NEAR(as.mz, 157.06186718987, 1e-9);
  EXPECT_EQ(canonicalText(as.formula, ctx.symbols), "C6H9N2O3");
}

TEST_F(InternalFragments, GlycopeptidePathFilesUnderTheIntCode) {
  SpectrumRecord r = fragmentsOf("GASPEK", "0", 2, IonPath::kGlyco);
  EXPECT_EQ(r.theo_ions.ions(ctx.ion_type_codes.at("Int")).size(), 5u);
  EXPECT_TRUE(r.theo_ions.ions(plain_code::kInternal).empty());
}

}  // namespace
}  // namespace velmora
