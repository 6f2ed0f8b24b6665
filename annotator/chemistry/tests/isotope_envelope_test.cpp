#include "chemistry/isotope_envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <isoSpec++.h>

#include "chemistry/formula.h"

namespace velmora {
namespace {

// Rows as element_mw.txt lays them out: atomic number, mass number, symbol, exact mass,
// atomic weight, abundance. Row 0 of each symbol is its monoisotopic isotope; iron lists
// 56Fe first, so 54Fe lies below the monoisotopic peak.
constexpr const char* kElementRows =
    "1\t1\tH\t1.00782503223\t1.008\t0.999885\n"
    "1\t2\tH\t2.01410177812\t1.008\t0.000115\n"
    "6\t12\tC\t12.0000000000\t12.011\t0.9893\n"
    "6\t13\tC\t13.00335483507\t12.011\t0.0107\n"
    "7\t14\tN\t14.00307400443\t14.007\t0.99636\n"
    "7\t15\tN\t15.00010889888\t14.007\t0.00364\n"
    "8\t16\tO\t15.99491461957\t15.999\t0.99757\n"
    "8\t17\tO\t16.99913175650\t15.999\t0.00038\n"
    "8\t18\tO\t17.99915961286\t15.999\t0.00205\n"
    "11\t23\tNa\t22.9897692820\t22.990\t1.0\n"
    "15\t31\tP\t30.97376199842\t30.974\t1.0\n"
    "16\t32\tS\t31.9720711744\t32.06\t0.9499\n"
    "16\t33\tS\t32.9714589098\t32.06\t0.0075\n"
    "16\t34\tS\t33.967867004\t32.06\t0.0425\n"
    "16\t36\tS\t35.96708071\t32.06\t0.0001\n"
    "17\t35\tCl\t34.968852682\t35.45\t0.7576\n"
    "17\t37\tCl\t36.965902602\t35.45\t0.2424\n"
    "19\t39\tK\t38.9637064864\t39.098\t0.932581\n"
    "19\t40\tK\t39.963998166\t39.098\t0.000117\n"
    "19\t41\tK\t40.9618252579\t39.098\t0.067302\n"
    "26\t56\tFe\t55.93493633\t55.845\t0.91754\n"
    "26\t54\tFe\t53.93960899\t55.845\t0.05845\n"
    "26\t57\tFe\t56.93539284\t55.845\t0.02119\n"
    "26\t58\tFe\t57.93327443\t55.845\t0.00282\n"
    "0\t144\tZz\t144.102063\t144.102063\t1.0\n";

ElementTable tableFromRows(const std::string& rows, double abundance_scale = 1.0) {
  ElementTable t;
  std::istringstream in(rows);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    int z = 0, a = 0;
    std::string sym;
    double mass = 0, weight = 0, ab = 0;
    f >> z >> a >> sym >> mass >> weight >> ab;
    const int row = t.element_isotope_count[sym]++;
    t.element_symbols[sym] = sym;
    t.element_isotope_mass[sym][row] = mass;
    t.element_isotope_abundance[sym][row] = ab * abundance_scale;
    t.element_mass_number[sym][row] = a;
  }
  return t;
}

struct Prepared {
  ElementTable table;
  SymbolRegistry registry;
  IsotopeCalculator calc;
  explicit Prepared(ElementTable t) : table(std::move(t)) {
    buildSymbolRegistry(table, registry);
    prepareIsotopeCalculator(table, registry, calc);
  }
};

const Prepared& standard() {
  static const Prepared p(tableFromRows(kElementRows));
  return p;
}

// Reference: IsoSpec's fine structure from the same isotope rows (each element normalised),
// summed by nominal distance from the monoisotopic mass. Returns fraction and mean mass per
// nominal isotope 0..19.
struct Reference {
  std::vector<double> fraction = std::vector<double>(kMaxIsotopePeaks, 0.0);
  std::vector<double> mass = std::vector<double>(kMaxIsotopePeaks, 0.0);
};

Reference isoSpecReference(const ElementTable& table, const std::map<std::string, int>& counts) {
  std::vector<int> isotope_numbers, atom_counts;
  std::vector<std::vector<double>> masses, probs;
  double mono = 0.0;
  for (const auto& [sym, n] : counts) {
    if (n <= 0) continue;
    std::vector<double> m, p;
    double total = 0.0;
    for (const auto& [row, mass] : table.element_isotope_mass.at(sym)) {
      m.push_back(mass);
      p.push_back(table.element_isotope_abundance.at(sym).at(row));
      total += p.back();
    }
    for (double& x : p) x /= total;
    mono += n * m[0];
    isotope_numbers.push_back(static_cast<int>(m.size()));
    atom_counts.push_back(n);
    masses.push_back(std::move(m));
    probs.push_back(std::move(p));
  }
  std::vector<const double*> mass_ptrs, prob_ptrs;
  for (size_t i = 0; i < masses.size(); ++i) {
    mass_ptrs.push_back(masses[i].data());
    prob_ptrs.push_back(probs[i].data());
  }
  IsoSpec::Iso iso(static_cast<int>(atom_counts.size()), isotope_numbers.data(), atom_counts.data(),
                   mass_ptrs.data(), prob_ptrs.data());
  IsoSpec::IsoThresholdGenerator gen(std::move(iso), 1e-11, true);
  Reference ref;
  std::vector<double> weighted(kMaxIsotopePeaks, 0.0);
  while (gen.advanceToNextConfiguration()) {
    const long k = std::lround(gen.mass() - mono);
    if (k < 0 || k >= kMaxIsotopePeaks) continue;
    ref.fraction[k] += gen.prob();
    weighted[k] += gen.prob() * gen.mass();
  }
  for (int k = 0; k < kMaxIsotopePeaks; ++k)
    if (ref.fraction[k] > 0) ref.mass[k] = weighted[k] / ref.fraction[k];
  return ref;
}

void expectWellFormed(const IsotopeEnvelope& env) {
  ASSERT_LE(env.isotope_count, kMaxIsotopePeaks);
  long long sum = 0;
  for (int k = 0; k < env.isotope_count; ++k) {
    EXPECT_GT(env.isotope_abundance[k], 0) << k;
    if (k > 0) {
      EXPECT_GT(env.isotope_mz[k], env.isotope_mz[k - 1] + 0.9) << k;
    }
    sum += env.isotope_abundance[k];
  }
  EXPECT_LE(sum, 1000000);
}

// Our envelope against IsoSpec: every reference peak above 0.1 % of the highest must be
// there, within 1e-4 of the highest in abundance and 0.001 Da in mass.
void expectMatchesReference(const Prepared& p, const std::string& formula) {
  SCOPED_TRACE(formula);
  IsotopeEnvelope env;
  fillIsotopeEnvelope(p.calc, formula, env);
  expectWellFormed(env);
  const Reference ref = isoSpecReference(p.table, formulaCounts(formula));
  const double top = *std::max_element(ref.fraction.begin(), ref.fraction.end());
  ASSERT_GT(top, 0.0);
  int compared = 0;
  for (int k = 0; k < kMaxIsotopePeaks; ++k) {
    if (ref.fraction[k] < 1e-3 * top) continue;
    ASSERT_LT(k, env.isotope_count) << "missing isotope " << k;
    EXPECT_NEAR(env.isotope_abundance[k] / 1e6, ref.fraction[k], 1e-4 * top) << "isotope " << k;
    EXPECT_NEAR(env.isotope_mz[k], ref.mass[k], 1e-3) << "isotope " << k;
    ++compared;
  }
  EXPECT_GE(compared, 2);
}

TEST(IsotopeEnvelopeOracle, AgreesWithIsoSpecUpTo6kDa) {
  const char* formulas[] = {
      "C43H66N12O12S2",                 // small peptide, about 1 kDa
      "C90H140N26O28S",                 // about 2 kDa peptide
      "C140H225N25O80NaSP",             // about 3.5 kDa glycopeptide with Na, S, P
      "C230H370N40O140S2",              // about 6 kDa glycopeptide
      "C20H30Cl2KN3O5",                 // Cl and K: isotopes two units up
      "C34H32FeN4O4",                   // heme: 54Fe lies below the monoisotopic peak
      "C43H66N12O12S2H3",               // charge hydrogens as a separate term
  };
  for (const char* f : formulas) expectMatchesReference(standard(), f);
}

TEST(IsotopeEnvelopeOracle, FollowsTheLoadedTable) {
  // A user's table with carbon enriched in 13C must change the distribution accordingly.
  std::string rows = kElementRows;
  const std::string c12 = "12.011\t0.9893", c13 = "12.011\t0.0107";
  rows.replace(rows.find(c12), c12.size(), "12.011\t0.95");
  rows.replace(rows.find(c13), c13.size(), "12.011\t0.05");
  const Prepared enriched(tableFromRows(rows));
  expectMatchesReference(enriched, "C43H66N12O12S2");
  IsotopeEnvelope a, b;
  fillIsotopeEnvelope(enriched.calc, "C43H66N12O12S2", a);
  fillIsotopeEnvelope(standard().calc, "C43H66N12O12S2", b);
  EXPECT_GT(a.isotope_count, b.isotope_count);
}

TEST(IsotopeEnvelope, WaterByHand) {
  IsotopeEnvelope env;
  fillIsotopeEnvelope(standard().calc, "H2O", env);
  ASSERT_EQ(env.isotope_count, 3);
  const double h1 = 1.00782503223, h2 = 2.01410177812, o16 = 15.99491461957, o17 = 16.99913175650;
  const double p_h1 = 0.999885, p_h2 = 0.000115, p_o16 = 0.99757, p_o17 = 0.00038;
  // Monoisotopic: product of the row-0 abundances, at the row-0 mass.
  EXPECT_EQ(env.isotope_abundance[0], static_cast<int32_t>(p_h1 * p_h1 * p_o16 * 1e6));
  EXPECT_DOUBLE_EQ(env.isotope_mz[0], 2 * h1 + o16);
  // +1: one 2H (two ways) or one 17O; the mass is their abundance-weighted mean.
  const double w_d = 2 * p_h1 * p_h2 * p_o16, w_o = p_h1 * p_h1 * p_o17;
  EXPECT_NEAR(env.isotope_abundance[1], (w_d + w_o) * 1e6, 1.0);
  EXPECT_NEAR(env.isotope_mz[1], (w_d * (h1 + h2 + o16) + w_o * (2 * h1 + o17)) / (w_d + w_o), 1e-9);
  // +2 is mostly 18O; 2H2 (1.3e-8) and 2H 17O (1e-7) stay below the one-millionth cut alone.
  EXPECT_NEAR(env.isotope_abundance[2], 2050 * p_h1 * p_h1, 1.0);
}

TEST(IsotopeEnvelope, IronAboveTheMonoisotopicPeakOnly) {
  // 54Fe is lighter than row 0 (56Fe): it counts in the whole but is not an envelope entry.
  IsotopeEnvelope env;
  fillIsotopeEnvelope(standard().calc, "Fe", env);
  ASSERT_EQ(env.isotope_count, 3);
  EXPECT_NEAR(env.isotope_abundance[0], 917540, 1);
  EXPECT_NEAR(env.isotope_abundance[1], 21190, 1);
  EXPECT_NEAR(env.isotope_abundance[2], 2820, 1);
  EXPECT_DOUBLE_EQ(env.isotope_mz[0], 55.93493633);
  EXPECT_DOUBLE_EQ(env.isotope_mz[2], 57.93327443);
}

TEST(IsotopeEnvelope, EmptyOrSingleRowCases) {
  struct Case {
    const char* formula;
    int count;
    double mass;  // of entry 0 when count > 0
  };
  const Case cases[] = {
      {"", 0, 0},
      {"H0O0", 0, 0},           // no atoms left
      {"C2H-1", 0, 0},          // negative count
      {"C6H12O6H-13", 0, 0},    // charge hydrogens taking H below zero
      {"Xq-1C2", 0, 0},         // negative count of a symbol outside the table
      {"Xq2", 0, 0},            // only symbols outside the table
      {"Zz", 1, 144.102063},    // single-row pseudo-element: its mass, all of the abundance
      {"ZzNa2P", 1, 144.102063 + 2 * 22.9897692820 + 30.97376199842},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    IsotopeEnvelope env;
    env.isotope_count = 7;  // the call resets it
    fillIsotopeEnvelope(standard().calc, c.formula, env);
    ASSERT_EQ(env.isotope_count, c.count);
    if (c.count > 0) {
      EXPECT_EQ(env.isotope_abundance[0], 1000000);
      EXPECT_NEAR(env.isotope_mz[0], c.mass, 1e-9);
    }
  }
}

TEST(IsotopeEnvelope, TextAndCompositionAgree) {
  // Repeated symbols, charge hydrogens and "H-2" terms sum up like every formula text, and
  // entry 0 is exactly the monoisotopic mass of the formula arithmetic.
  const Prepared& p = standard();
  const std::pair<const char*, const char*> same[] = {
      {"C43H66N12O12S2H2", "C43H68N12O12S2"},
      {"C43H66N12O12S2H-2", "C43H64N12O12S2"},
      {"C3NOH5C2H3NO", "C5H8N2O2"},
      {"ZzC20H30N5O6", "C20H30N5O6Zz1"},
  };
  SymbolRegistry registry = p.registry;
  for (const auto& [text, canonical] : same) {
    SCOPED_TRACE(text);
    IsotopeEnvelope from_text, from_canonical, from_composition;
    fillIsotopeEnvelope(p.calc, text, from_text);
    fillIsotopeEnvelope(p.calc, canonical, from_canonical);
    fillIsotopeEnvelope(p.calc, parseFormula(text, registry), from_composition);
    ASSERT_GT(from_text.isotope_count, 1);
    for (const IsotopeEnvelope* other : {&from_canonical, &from_composition}) {
      ASSERT_EQ(other->isotope_count, from_text.isotope_count);
      for (int k = 0; k < from_text.isotope_count; ++k) {
        EXPECT_EQ(other->isotope_abundance[k], from_text.isotope_abundance[k]);
        EXPECT_DOUBLE_EQ(other->isotope_mz[k], from_text.isotope_mz[k]);
      }
    }
    std::string buffer = text;
    EXPECT_EQ(from_text.isotope_mz[0], formulaMass(buffer, p.table));
  }
  Composition negative = parseFormula("C2H4", registry);
  negative.add(registry.ids.at("O"), -1);
  IsotopeEnvelope env;
  fillIsotopeEnvelope(p.calc, negative, env);
  EXPECT_EQ(env.isotope_count, 0);
}

TEST(IsotopeEnvelope, AbundancesAreNormalisedPerElement) {
  // A table giving abundances in percent yields the same envelope as one in fractions.
  const Prepared percent(tableFromRows(kElementRows, 100.0));
  IsotopeEnvelope a, b;
  fillIsotopeEnvelope(percent.calc, "C90H140N26O28S", a);
  fillIsotopeEnvelope(standard().calc, "C90H140N26O28S", b);
  ASSERT_EQ(a.isotope_count, b.isotope_count);
  for (int k = 0; k < a.isotope_count; ++k) {
    EXPECT_NEAR(a.isotope_abundance[k], b.isotope_abundance[k], 1);
    EXPECT_NEAR(a.isotope_mz[k], b.isotope_mz[k], 1e-9);
  }
}

TEST(IsotopeEnvelope, LargeFormulasStayBounded) {
  // Counts that need several base-256 digits, and a protein-sized ion whose envelope is cut
  // at 20 entries or at the first entry below one millionth.
  for (const char* f : {"C600H950N170O180S8", "C800H1250N220O240S6", "H70000"}) {
    SCOPED_TRACE(f);
    IsotopeEnvelope env;
    fillIsotopeEnvelope(standard().calc, f, env);
    expectWellFormed(env);
    EXPECT_GT(env.isotope_count, 3);
  }
  IsotopeEnvelope env;
  fillIsotopeEnvelope(standard().calc, "C800H1250N220O240S6", env);
  EXPECT_EQ(env.isotope_count, kMaxIsotopePeaks);
}

}  // namespace
}  // namespace velmora
