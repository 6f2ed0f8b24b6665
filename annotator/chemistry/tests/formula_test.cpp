// Formula texts: the canonical rewrite and mass of formulaMass, checked against masses worked
// out by hand from the shipped element table, and the same results through the Composition
// value form; normalise and negate.

#include <gtest/gtest.h>

#include "chemistry/formula.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

// Row-0 masses of the shipped element table.
constexpr double mH = 1.00782503223, mC = 12.0, mN = 14.00307400443, mO = 15.99491461957,
                 mCl = 34.968852682, mNa = 22.9897692820, mZz = 144.102063;

// The canonical field is the text formulaMass leaves in its argument, and the mass is the
// hand-made sum in Da.
struct FormulaCase {
  const char* text;
  const char* canonical;
  double mass;
};

// GoogleTest finds this by argument-dependent lookup and prints the formula of a failing case
// instead of the raw bytes of the struct.
void PrintTo(const FormulaCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class FormulaMassTest : public ::testing::TestWithParam<FormulaCase> {
 protected:
  static AnnotatorContext& ctx() {
    static AnnotatorContext context;
    // The comma expression runs the load once, on first use, for all cases. They share this
    // context, so a case must not change it.
    static const bool loaded = (testing::loadShippedDictionaries(context), true);
    (void)loaded;
    return context;
  }
};

TEST_P(FormulaMassTest, CanonicalTextAndMass) {
  const FormulaCase& c = GetParam();
  // formulaMass rewrites the string it is given, so it gets a copy.
  std::string text = c.text;
  const double mass = formulaMass(text, ctx().tables().elements);
  EXPECT_EQ(text, c.canonical);
  EXPECT_NEAR(mass, c.mass, 1e-9);
}

TEST_P(FormulaMassTest, CompositionGivesTheSameTextAndMass) {
  const FormulaCase& c = GetParam();
  std::string text = c.text;
  const double mass = formulaMass(text, ctx().tables().elements);
  // Parsing can add symbols, and a copy keeps them out of the shared context.
  SymbolRegistry symbols = ctx().tables().symbols;  // a symbol of the text may be new
  const Composition comp = parseFormula(c.text, symbols);
  EXPECT_EQ(canonicalText(comp, symbols), text);
  // Compared without a tolerance: both ways must give the same double.
  EXPECT_EQ(compositionMass(comp, symbols), mass);
  EXPECT_EQ(comp.hasNegative(), text.find('-') != std::string::npos);
}

// Repeated symbols add up, a count of 1 is written out, and a sum of zero stays listed: H2OH-2O-1
// becomes H0O0. A bare minus means -1, as in H-O. H comes before Cl here, unlike in the byte order
// of formulaNormalise below.
INSTANTIATE_TEST_SUITE_P(
    Formulas, FormulaMassTest,
    ::testing::Values(
        FormulaCase{"", "", 0.0},
        FormulaCase{"C2H3NO", "C2H3N1O1", 2 * mC + 3 * mH + mN + mO},
        FormulaCase{"H2OH-2O-1", "H0O0", 0.0},
        FormulaCase{"C3NOH5C2H3NO", "C5H8N2O2", 5 * mC + 8 * mH + 2 * mN + 2 * mO},
        FormulaCase{"H-2O-1", "H-2O-1", -2 * mH - mO},
        FormulaCase{"C-1O-2H-2O-1", "C-1H-2O-3", -mC - 2 * mH - 3 * mO},
        FormulaCase{"CH2CHCHNH2", "C3H6N1", 3 * mC + 6 * mH + mN},
        FormulaCase{"CHClO-1", "C1H1Cl1O-1", mC + mH + mCl - mO},
        FormulaCase{"NaH-1", "H-1Na1", mNa - mH},
        FormulaCase{"Zz-1", "Zz-1", -mZz},
        FormulaCase{"O0C0", "C0O0", 0.0},
        FormulaCase{"H-O", "H-1O1", -mH + mO},
        FormulaCase{"C6H10O5H2", "C6H12O5", 6 * mC + 12 * mH + 5 * mO},
        FormulaCase{"XqC2", "C2Xq1", 2 * mC}));  // unknown symbol: no mass, still listed

TEST(FormulaText, NormaliseWritesEverySymbolInByteOrder) {
  std::string text = "C3NOH5ClC";
  // The last C has no count and adds 1 to C3, giving C4. Byte order puts Cl before H.
  formulaNormalise(text);
  EXPECT_EQ(text, "C4Cl1H5N1O1");
  text.clear();
  formulaNormalise(text);
  EXPECT_EQ(text, "");
}

TEST(FormulaText, NegateSubtractsTheComposition) {
  std::string text = "C6H10O5";
  formulaNegate(text);
  EXPECT_EQ(text, "C-6H-10O-5");
  // Joining two texts adds their compositions, so a formula followed by its negation cancels to
  // zero counts, which are still written.
  std::string back = "C6H10O5" + text;
  formulaNormalise(back);
  EXPECT_EQ(back, "C0H0O0");
}

TEST(FormulaText, AbsurdCountsAreHeldWithoutOverflow) {
  // The G terms add up to 2999999997, beyond a 32-bit int. The H terms give -1999999998, which
  // would fit, but the sum is held at one billion either way.
  const auto counts = formulaCounts("G999999999G999999999G999999999H-999999999H-999999999");
  EXPECT_EQ(counts.at("G"), 1000000000);
  EXPECT_EQ(counts.at("H"), -1000000000);
}

TEST(FormulaText, TokeniserReadsTwoAndThreeLetterSymbols) {
  // A capital starts a new symbol and small letters continue it, so Sg is not read as S, and a
  // missing count means 1.
  const auto counts = formulaCounts("SgSoNa2Abc3");
  EXPECT_EQ(counts.at("Sg"), 1);
  EXPECT_EQ(counts.at("So"), 1);
  EXPECT_EQ(counts.at("Na"), 2);
  EXPECT_EQ(counts.at("Abc"), 3);
}

}  // namespace
}  // namespace velmora
