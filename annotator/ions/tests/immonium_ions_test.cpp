// Immonium and side-chain ions: which residues give which ions, their charge, m/z and code,
// the ions of carbamidomethylated cysteine and oxidised methionine, and the diagnostic ions
// of glycopeptides.

#include <gtest/gtest.h>

#include <set>

#include "ions/immonium_ions.h"
#include "test_support/plain_record.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using Names = std::set<std::string>;

// Masses from the shipped element table: H 1.00782503223, C 12, N 14.00307400443,
// O 15.99491461957, S 31.9720711744; electron 0.00055.
constexpr double kProlineImmonium = 70.06512426227;  // C4NH8 less an electron
constexpr double kCamCysteine = 133.0430090929;      // C4H9N2OS less an electron
constexpr double kOxidisedMet = 120.0477601207;      // C4NOSH10 less an electron

class ImmoniumIons : public ::testing::Test {
 protected:
  void SetUp() override { testing::loadShippedDictionaries(ctx); }

  // Names of the ions starting with "I" (and, for glycopeptides, the formula-named ones).
  static Names namesOf(const SpectrumRecord& r, bool with_formula_names = false) {
    Names out;
    for (const auto& [name, charges] : r.ion_formula_table)
      if (name[0] == 'I' || (with_formula_names && name[0] == 'C')) out.insert(name);
    return out;
  }
  AnnotatorContext ctx;
};

TEST_F(ImmoniumIons, PeptideGivesTheRowsOfItsResiduesOnly) {
  const SpectrumRecord r = testing::interpretedRecord(ctx, "PEPTIDE", 2);
  EXPECT_EQ(namesOf(r), (Names{"IPA", "IEA", "ITA", "ITB", "IIA", "IIB", "IIC", "IDA", "IDB"}));
}

TEST_F(ImmoniumIons, SinglyChargedWhateverThePrecursorCharge) {
  SpectrumRecord r = testing::interpretedRecord(ctx, "PEPTIDE", 3);
  const auto& charges = r.ion_formula_table.at("IPA");
  ASSERT_EQ(charges.size(), 1u);
  EXPECT_NEAR(charges.at(1).mz, kProlineImmonium, 1e-9);
  int immonium = 0;
  for (const TheoIon& ion : r.theo_ions.ions(plain_code::kImmonium)) {
    EXPECT_EQ(ion.charge, 1) << ion.name;
    ++immonium;
  }
  EXPECT_EQ(immonium, 9);  // one entry per name although P and E occur twice
}

TEST_F(ImmoniumIons, NegativeRecordAddsTheElectronMass) {
  const SpectrumRecord r = testing::interpretedRecord(ctx, "PEPTIDE", -2);
  EXPECT_NEAR(r.ion_formula_table.at("IPA").at(1).mz, kProlineImmonium + 2 * 0.00055, 1e-9);
}

TEST_F(ImmoniumIons, LetterWithoutRowAddsNothing) {
  SpectrumRecord r;
  r.sequence = "XBZ";
  r.length = 3;
  addImmoniumIons(r, ctx, IonPath::kPlain);
  EXPECT_TRUE(r.ion_formula_table.empty());
}

struct ModifiedResidueCase {
  const char* sequence;
  const char* mods;
  Names modified_ions;  // ICCAM / IMC present
};

void PrintTo(const ModifiedResidueCase& c, std::ostream* os) { *os << c.sequence << " " << c.mods; }

class ModifiedImmonium : public ImmoniumIons,
                         public ::testing::WithParamInterface<ModifiedResidueCase> {};

TEST_P(ModifiedImmonium, CamCysteineAndOxidisedMethionine) {
  const auto& c = GetParam();
  const SpectrumRecord r = testing::interpretedRecord(ctx, c.sequence, 2, c.mods);
  Names found;
  for (const char* name : {"ICCAM", "IMC"})
    if (r.ion_formula_table.count(name)) found.insert(name);
  EXPECT_EQ(found, c.modified_ions);
  EXPECT_TRUE(r.ion_formula_table.count("ICA"));  // the unmodified rows stay
  EXPECT_TRUE(r.ion_formula_table.count("IMA"));
}

INSTANTIATE_TEST_SUITE_P(
    Mods, ModifiedImmonium,
    ::testing::Values(ModifiedResidueCase{"ACMK", "2/1,C,CAM/2,M,Oxidation", {"ICCAM", "IMC"}},
                      ModifiedResidueCase{"ACMK", "1/1,C,Carbamidomethyl", {"ICCAM"}},
                      ModifiedResidueCase{"ACMK", "1(2,M,Oxidation)", {"IMC"}},
                      ModifiedResidueCase{"ACMK", "0", {}},
                      // Oxidation on the cysteine is no oxidised methionine.
                      ModifiedResidueCase{"ACMK", "1/1,C,Oxidation", {}}));

TEST_F(ImmoniumIons, ModifiedImmoniumMassesAndCode) {
  SpectrumRecord r = testing::interpretedRecord(ctx, "CMCK", 2, "3/0,C,CAM/1,M,Oxidation/2,C,CAM");
  EXPECT_NEAR(r.ion_formula_table.at("ICCAM").at(1).mz, kCamCysteine, 1e-9);
  EXPECT_NEAR(r.ion_formula_table.at("IMC").at(1).mz, kOxidisedMet, 1e-9);
  int iccam = 0;
  for (const TheoIon& ion : r.theo_ions.ions(plain_code::kImmonium)) iccam += ion.name == "ICCAM";
  EXPECT_EQ(iccam, 1);
}

TEST_F(ImmoniumIons, GlycopeptidePathAddsSixDiagnosticIonsUnderFormulaImm) {
  SpectrumRecord r;
  r.sequence = "XB";  // no residue with side-chain rows
  r.length = 2;
  r.electron_mass_signed = ctx.electron_mass;
  addImmoniumIons(r, ctx, IonPath::kGlyco);
  const Names expected{"C11H5NO", "C7H5O2", "C8H7O3", "C9H10NO4", "C9H11O6", "C9H7O4"};
  EXPECT_EQ(namesOf(r, true), expected);
  const int code = ctx.ion_type_codes.at("Formula_Imm");
  Names indexed;
  for (const TheoIon& ion : r.theo_ions.ions(code)) indexed.insert(ion.name);
  EXPECT_EQ(indexed, expected);
  // C9H10NO4: 9 x 12 + 10 x 1.00782503223 + 14.00307400443 + 4 x 15.99491461957 - 0.00055
  EXPECT_NEAR(r.ion_formula_table.at("C9H10NO4").at(1).mz, 196.060432805, 1e-9);
}

TEST_F(ImmoniumIons, GlycopeptideResidueIonsUseTheFormulaImmCode) {
  SpectrumRecord r;
  r.sequence = "P";
  r.length = 1;
  addImmoniumIons(r, ctx, IonPath::kGlyco);
  const auto& ions = r.theo_ions.ions(ctx.ion_type_codes.at("Formula_Imm"));
  EXPECT_EQ(ions.size(), 7u);
  EXPECT_TRUE(r.theo_ions.ions(plain_code::kImmonium).empty());
}

}  // namespace
}  // namespace velmora
