// Cost of one isotope envelope, over a mix of peptide and glycopeptide fragment formulas.
// Usage: isotope_cost [element_mw.txt]   (default: data/element_mw.txt)

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chemistry/element_table.h"
#include "chemistry/formula.h"
#include "chemistry/isotope_envelope.h"

using namespace velmora;

namespace {

// Fails only when the file cannot be opened. Rows are appended to whatever the table already
// holds, so it should start out empty.
bool loadTable(const char* path, ElementTable& table) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream f(line);
    int z = 0, a = 0;
    std::string symbol;
    double mass = 0, weight = 0, abundance = 0;
    // A line without all six fields, such as a blank one, is skipped. The weight is read only to
    // reach the abundance behind it.
    if (!(f >> z >> a >> symbol >> mass >> weight >> abundance)) continue;
    // The old count is the row of this isotope and the new one the number of rows, so an element's
    // isotopes keep their file order from row 0.
    const int row = table.element_isotope_count[symbol]++;
    table.element_symbols[symbol] = symbol;
    table.element_isotope_mass[symbol][row] = mass;
    table.element_isotope_abundance[symbol][row] = abundance;
    table.element_mass_number[symbol][row] = a;
  }
  return true;
}

// Fragment ions of tryptic peptides (C20-C150, about 1.6 H, 0.27 N, 0.3 O per C, a few S),
// one in five a glycopeptide fragment (extra hexose and HexNAc units), with charge hydrogens.
std::vector<std::string> formulaMix(int n) {
  // The fixed seed gives the same formulas on every run of one build, so timings can be compared.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> carbons(20, 150), sulfur(0, 3), charge(1, 4), pick(0, 4),
      glycans(1, 6);
  std::vector<std::string> out;
  char buf[128];
  for (int i = 0; i < n; ++i) {
    // For c = 100 this gives h = 160 + 2 = 162, nn = 27 + 1 = 28 and o = 30 + 2 = 32.
    int c = carbons(rng), h = c * 16 / 10 + c % 7, nn = c * 27 / 100 + 1, o = c * 3 / 10 + 2;
    // Integer division turns the draws 0 to 3 into 0, 0, 1, 1, so half the formulas have one
    // sulfur and the rest are written with S0.
    const int s = sulfur(rng) / 2;
    if (pick(rng) == 0) {
      const int hex = glycans(rng), hexnac = glycans(rng) / 2 + 1;
      c += 6 * hex + 8 * hexnac;
      h += 10 * hex + 13 * hexnac;
      nn += hexnac;
      o += 5 * hex + 5 * hexnac;
    }
    // H appears twice because the charge hydrogens are a term of their own, so the parser has to
    // add repeated elements together.
    std::snprintf(buf, sizeof buf, "C%dH%dN%dO%dS%dH%d", c, h, nn, o, s, charge(rng));
    out.emplace_back(buf);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "data/element_mw.txt";
  ElementTable table;
  if (!loadTable(path, table)) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return 1;
  }
  SymbolRegistry registry;
  buildSymbolRegistry(table, registry);

  auto t0 = std::chrono::steady_clock::now();
  IsotopeCalculator calc;
  prepareIsotopeCalculator(table, registry, calc);
  auto t1 = std::chrono::steady_clock::now();
  std::printf("prepare: %.2f ms, %zu cached terms\n",
              std::chrono::duration<double, std::milli>(t1 - t0).count(), calc.pool.size());

  // The size must stay 4096, a power of two: the timed calls pick their input with i & 4095, which
  // wraps to the start without a division.
  const std::vector<std::string> texts = formulaMix(4096);
  std::vector<Composition> compositions;
  for (const auto& t : texts) compositions.push_back(parseFormula(t, registry));

  const int calls = 1000000;
  IsotopeEnvelope env;
  long long checksum = 0;
  // Takes the callable as a template parameter, so the compiler can inline it and the loop adds
  // little to the figure.
  auto time = [&](const char* what, auto&& one) {
    for (int i = 0; i < 10000; ++i) one(i);  // warm-up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
      one(i);
      // Uses each result, and the sum is printed at the end, so the compiler cannot drop the calls
      // as dead code.
      checksum += env.isotope_count + env.isotope_abundance[0];
    }
    const auto stop = std::chrono::steady_clock::now();
    std::printf("%-22s %7.1f ns per call (%d calls)\n", what,
                std::chrono::duration<double, std::nano>(stop - start).count() / calls, calls);
  };
  time("from composition:", [&](int i) {
    fillIsotopeEnvelope(calc, compositions[i & 4095], env);
  });
  // Starts from the text on each call, so the gap to the line before shows what the text form
  // costs.
  time("from formula text:", [&](int i) { fillIsotopeEnvelope(calc, texts[i & 4095], env); });

  // Counts each composition once and outside the timing, as the mean describes the input mix and
  // not the speed.
  double peaks = 0;
  for (const auto& c : compositions) {
    fillIsotopeEnvelope(calc, c, env);
    peaks += env.isotope_count;
  }
  std::printf("mean peaks per envelope: %.1f (checksum %lld)\n", peaks / compositions.size(), checksum);
  return 0;
}
