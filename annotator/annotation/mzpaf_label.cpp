/*
 * Turns the labels gathered for one peak into a comma-separated mzPAF annotation, with the
 * deviation from a recomputed m/z after each ion. appendPeak walks the peak's linked labels and
 * has plainMzpaf or glycoMzpaf map each one to text and m/z. For typed ions these choose a type
 * such as "b5" and a base composition; finish then writes the difference between ion and base as
 * losses and gains. Ions without a type fall back to formulaIon, while reporters and precursors
 * less a reporter have their own builders. An empty text means no annotation, and appendPeak skips
 * it.
 */
#include "annotation/mzpaf_label.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "annotation/glyco_annotation.h"
#include "annotation/plain_annotation.h"
#include "chemistry/annotator_context.h"
#include "chemistry/formula.h"
#include "core/numbers.h"
#include "ions/glyco_ions.h"
#include "ions/plain_ions.h"

namespace velmora {

namespace {

// The m/z step of the generic isotope "+i": 13C less 12C.
constexpr double kIsotopeStep = 1.003355;

// The standard's table of common losses, in its writing.
constexpr const char* kConventionalLosses[] = {"H",     "NH3",  "H2O",     "CO",      "CO2",
                                               "HCONH2", "HCOOH", "CH4OS", "SO3",    "HPO3",
                                               "C2H5NOS", "C2H4O2S", "H3PO4"};

// Reference molecules of the mzPAF list with their ion m/z (reporters and label groups).
struct ReferenceIon {
  // Compared as a whole string with the name reporterMzpaf builds, so the spelling and case here
  // decide whether a reporter is found.
  const char* name;
  double mz;
};
constexpr ReferenceIon kReferenceIons[] = {
    {"TMT126", 126.127726},   {"TMT127N", 127.124761},  {"TMT127C", 127.131081},
    {"TMT128N", 128.128116},  {"TMT128C", 128.134436},  {"TMT129N", 129.131471},
    {"TMT129C", 129.13779},   {"TMT130N", 130.134825},  {"TMT130C", 130.141145},
    {"TMT131N", 131.13818},   {"TMT131C", 131.1445},    {"TMT132N", 132.141535},
    {"TMT132C", 132.147855},  {"TMT133N", 133.14489},   {"TMT133C", 133.15121},
    {"TMT134N", 134.148245},  {"TMT134C", 134.154565},  {"TMT135N", 135.1516},
    {"TMTzero", 225.15975447}, {"TMT2plex", 226.16310947}, {"TMT6plex", 230.17020847},
    {"TMTpro", 305.21442247}, {"iTRAQ113", 113.1078},   {"iTRAQ114", 114.1112},
    {"iTRAQ115", 115.1082},   {"iTRAQ116", 116.1116},   {"iTRAQ117", 117.1149},
    {"iTRAQ118", 118.112},    {"iTRAQ119", 119.1153},   {"iTRAQ121", 121.122},
    {"iTRAQ4plex", 145.10933947}, {"iTRAQ8plex", 305.21263647}};

// Glycan unit codes of the engine and their Unimod names, for reference ions.
struct UnitName {
  const char* code;
  const char* unimod;
};
// Codes are matched from the front and the first hit wins, so "Sg" must stand before "S";
// otherwise "Sg" would be read as "S" and the leftover "g" would fail the whole name.
constexpr UnitName kUnitNames[] = {{"Sg", "NeuGc"}, {"G", "HexNAc"}, {"H", "Hex"}, {"F", "dHex"},
                                   {"S", "NeuAc"},  {"P", "Pent"}};

using Counts = std::map<std::string, int>;

// Zero counts are left out, so that two count maps compare equal exactly when the formulas agree.
// Negative counts stay in; callers split or reject them.
Counts countsOf(const Composition& c, const SymbolRegistry& symbols) {
  Counts out;
  for (int i = 0; i < c.width; ++i)
    if (c.counts[i] != 0) out[symbols.names[static_cast<size_t>(i)]] += c.counts[i];
  return out;
}

Counts scaled(const Counts& c, int k) {
  Counts out;
  for (const auto& [s, n] : c) out[s] = n * k;
  return out;
}

// Parsed once, on first use, and kept in the order of kConventionalLosses. That order also settles
// which loss or pair splitPart finds first.
const std::vector<std::pair<std::string, Counts>>& conventional() {
  static const std::vector<std::pair<std::string, Counts>> table = [] {
    std::vector<std::pair<std::string, Counts>> t;
    for (const char* text : kConventionalLosses) t.emplace_back(text, formulaCounts(text));
    return t;
  }();
  return table;
}

// A formula equal to a common loss takes the table's writing, so C1 H4 O1 S1 gives "CH4OS". Others
// are written C, H, then the rest in string order. A symbol that starts with a digit is bracketed
// and always shows its count, so one 13C gives "[13C1]", while a single ordinary atom shows no
// number.
std::string formulaOfCounts(const Counts& c) {
  for (const auto& [text, counts] : conventional())
    if (counts == c) return text;
  std::string out;
  auto term = [&](const std::string& symbol, int n) {
    const bool isotope = !symbol.empty() && symbol[0] >= '0' && symbol[0] <= '9';
    if (isotope) out += '[';
    out += symbol;
    if (n != 1 || isotope) out += std::to_string(n);
    if (isotope) out += ']';
  };
  if (auto it = c.find("C"); it != c.end()) term("C", it->second);
  if (auto it = c.find("H"); it != c.end()) term("H", it->second);
  for (const auto& [symbol, n] : c)
    if (symbol != "C" && symbol != "H") term(symbol, n);
  return out;
}

// One signed piece of a delta: count 2 of "H2O" with sign '-' is written "-2H2O".
struct DeltaTerm {
  std::string formula;
  int count;
  char sign;
};

// A positive part as one or two terms: k times a common loss, two common losses, or a formula.
void splitPart(const Counts& part, char sign, std::vector<DeltaTerm>& terms) {
  // The part must hold positive counts only and no zero entries, since the matches below compare
  // whole maps.
  if (part.empty()) return;
  const auto& table = conventional();
  // Single losses are tried before pairs, so the shortest writing wins: C1 H2 O2 becomes one
  // HCOOH, not CO and H2O. Multiples go up to 6.
  for (const auto& [text, counts] : table)
    for (int k = 1; k <= 6; ++k)
      if (scaled(counts, k) == part) {
        terms.push_back({text, k, sign});
        return;
      }
  // Pairs of different losses, up to three of each: N1 H5 O1 is found as one NH3 and one H2O.
  // Starting b at a + 1 tries each pair once.
  for (size_t a = 0; a < table.size(); ++a)
    for (size_t b = a + 1; b < table.size(); ++b)
      for (int ka = 1; ka <= 3; ++ka)
        for (int kb = 1; kb <= 3; ++kb) {
          Counts sum = scaled(table[a].second, ka);
          for (const auto& [s, n] : table[b].second) sum[s] += n * kb;
          if (sum == part) {
            terms.push_back({table[a].first, ka, sign});
            terms.push_back({table[b].first, kb, sign});
            return;
          }
        }
  // Nothing fitted, so the whole part is written as one formula and no atom is dropped from the
  // text.
  terms.push_back({formulaOfCounts(part), 1, sign});
}

Composition minus(Composition a, const Composition& b) {
  a.addScaled(b, -1);
  return a;
}

// Looks at the counts themselves, so entries that cancelled to zero do not make a composition
// count as non-zero. The test in equal rests on this.
bool isZero(const Composition& c) {
  for (int i = 0; i < c.width; ++i)
    if (c.counts[i] != 0) return false;
  return true;
}

bool equal(const Composition& a, const Composition& b) { return isZero(minus(a, b)); }

// The formula must already include the charge hydrogens. A positive ion then gives up z electron
// masses and a negative one gains them. The isotope step is added before dividing, so "+i" lies
// 0.5016775 higher at charge 2. The charge must not be 0.
double ionMz(const Composition& formula, int z, bool negative, int isotope,
             const MzpafSettings& s) {
  const double mass = compositionMass(formula, *s.symbols);
  const double electrons = (negative ? -z : z) * s.electron_mass;
  return (mass - electrons + isotope * kIsotopeStep) / z;
}

// The monoisotopic entry and charge 1 are left unwritten; isotope 2 at charge 3 gives "+2i^3".
void appendIsotopeAndCharge(std::string& out, int isotope, int z) {
  if (isotope == 1) out += "+i";
  if (isotope > 1) out += "+" + std::to_string(isotope) + "i";
  if (z > 1) out += "^" + std::to_string(z);
}

// "b5" + losses + isotope + charge, m/z from the engine's composition of the ion.
MzpafIon finish(std::string type, const Composition& ion, const Composition& base, int z,
                bool negative, int isotope, const MzpafSettings& s) {
  // The base must carry the same charge hydrogens as the ion, or they would appear in the text as
  // a false gain or loss. The m/z comes from the ion, not the base, so it includes the losses.
  MzpafIon out;
  out.text = std::move(type);
  appendMzpafDelta(out.text, minus(ion, base), *s.symbols);
  appendIsotopeAndCharge(out.text, isotope, z);
  out.mz = ionMz(ion, z, negative, isotope, s);
  return out;
}

// An ion the notation has no type for: its formula, charge hydrogens included.
MzpafIon formulaIon(const Composition& ion, int z, bool negative, int isotope,
                    const MzpafSettings& s) {
  // A negative count cannot be written as a formula; the empty ion returned for it makes
  // appendPeak pass over the label.
  const Counts c = countsOf(ion, *s.symbols);
  for (const auto& [symbol, n] : c)
    if (n < 0) return {};
  MzpafIon out;
  out.text = "f{" + formulaOfCounts(c) + "}";
  appendIsotopeAndCharge(out.text, isotope, z);
  out.mz = ionMz(ion, z, negative, isotope, s);
  return out;
}

// In negative mode the count is -z, so adding this composition takes hydrogens away.
Composition charges(int hydrogen, int z, bool negative) {
  Composition c;
  c.add(hydrogen, negative ? -z : z);
  return c;
}

// A number beyond the peptide's length is cut to the whole peptide, and zero or less gives an
// empty composition. The suffix version behaves the same way.
Composition prefixOf(const std::vector<Composition>& residue, int n) {
  Composition c;
  for (int i = 0; i < n && i < static_cast<int>(residue.size()); ++i) c += residue[static_cast<size_t>(i)];
  return c;
}

Composition suffixOf(const std::vector<Composition>& residue, int n) {
  Composition c;
  const int length = static_cast<int>(residue.size());
  for (int i = std::max(0, length - n); i < length; ++i) c += residue[static_cast<size_t>(i)];
  return c;
}

// The backbone ions of both paths, `letter` 'b', 'a', 'y' or 'p': the mzPAF type, and in `base`
// the composition of the ion at charge z (`zh`: its charge hydrogens).
std::string backboneType(const Chemistry& chem, const std::vector<Composition>& residue,
                         char letter, int number, const Composition& zh, Composition& base) {
  // The prefix ions have no terminal water, so only y and the precursor add it. The CO term is
  // added because it already carries its negative counts.
  switch (letter) {
    case 'b':
      base = prefixOf(residue, number) + zh;
      break;
    case 'a':
      base = prefixOf(residue, number) + chem.minus_co + zh;
      break;
    case 'y':
      base = suffixOf(residue, number) + chem.water + zh;
      break;
    // Any other letter means the whole peptide; `number` is not used and the type has no number.
    default:
      base = prefixOf(residue, static_cast<int>(residue.size())) + chem.water + zh;
      return "p";
  }
  return letter + std::to_string(number);
}

// The immonium type of a single-residue ion: "IY", or "IC[Carbamidomethyl]" when the ion holds
// the modification; `base` is then that immonium ion's composition.
std::string immoniumType(const Chemistry& chem, char letter, const Composition& ion, bool negative,
                         Composition& base) {
  // The cast keeps the letter usable as an array index even where char is signed.
  const auto aa = static_cast<unsigned char>(letter);
  // An unknown residue gives an empty type, which sends the caller to the formula writing.
  if (!chem.has_residue[aa]) return {};
  base = chem.residue[aa] + chem.minus_co + charges(chem.hydrogen, 1, negative);
  const std::string type = std::string("I") + letter;
  // The modification must account for the whole difference. If none does, the plain type and
  // unmodified base are returned, and finish writes what remains as a delta.
  for (const char* mod : {"Carbamidomethyl", "Oxidation", "Phospho"}) {
    const Composition* m = chem.mod(mod);
    if (m && equal(ion, base + *m)) {
      base += *m;
      return type + "[" + mod + "]";
    }
  }
  return type;
}

// The internal piece m<start>:<end> (1-based) an internal ion is made of: the first run of two
// or more residues whose composition, with a proton, is the fragment's (or its a-type or
// water-loss form).
std::string internalType(const Chemistry& chem, const std::vector<Composition>& residue,
                         const Composition& fragment, bool negative, Composition& base) {
  const int length = static_cast<int>(residue.size());
  const Composition proton = charges(chem.hydrogen, 1, negative);
  // Runs are tried by rising start, then rising end, so with repeated sequence the lowest start is
  // named. Starting j at i + 1 gives at least two residues; i = 1 and j = 3 give "m2:4".
  for (int i = 0; i < length; ++i) {
    Composition sum = residue[static_cast<size_t>(i)] + proton;
    for (int j = i + 1; j < length; ++j) {
      sum += residue[static_cast<size_t>(j)];
      const Composition d = minus(fragment, sum);
      if (isZero(d) || equal(d, chem.minus_co) || equal(d, chem.minus_water)) {
        // The base is the full run with its proton, even for the a-type and water-loss forms, so
        // that finish writes their CO or H2O as a loss.
        base = sum;
        return "m" + std::to_string(i + 1) + ":" + std::to_string(j + 1);
      }
    }
  }
  return {};
}

// The Unimod name of a glycan sub-composition ("HexNAc", "HexNAc(1)Hex(1)"), empty when a unit
// has none.
std::string glycanReferenceName(std::string_view part) {
  // Reads codes with optional counts from left to right: "G" gives "HexNAc", "GH" gives
  // "HexNAc(1)Hex(1)" and "H2" gives "Hex(2)".
  std::vector<std::pair<const char*, int>> units;
  while (!part.empty()) {
    const UnitName* unit = nullptr;
    for (const UnitName& u : kUnitNames)
      if (part.substr(0, std::string_view(u.code).size()) == u.code) {
        unit = &u;
        break;
      }
    // One unknown code drops the whole name, so a partial composition is never reported as the
    // ion.
    if (!unit) return {};
    part.remove_prefix(std::string_view(unit->code).size());
    int n = 0;
    while (!part.empty() && part[0] >= '0' && part[0] <= '9') {
      n = n * 10 + (part[0] - '0');
      part.remove_prefix(1);
    }
    // No digits leave n at 0, which stands for one unit.
    units.emplace_back(unit->unimod, n == 0 ? 1 : n);
  }
  if (units.size() == 1 && units[0].second == 1) return units[0].first;
  std::string out;
  for (const auto& [name, n] : units) out += std::string(name) + "(" + std::to_string(n) + ")";
  return out;
}

// The reference name of a reporter label: the engine's TMT "131" is the list's TMT131N.
std::string reporterName(std::string_view key) {
  return std::string("TMT") + std::string(key) + (key == "131" ? "N" : "");
}

// The charged label groups: TMT+H is TMT6plex, iTRAQ+H iTRAQ4plex; "+i" their first isotope
// (the engine puts it 1.006277 above, the mzPAF m/z is 1.003355 above).
struct LabelGroup {
  std::string_view engine;
  const char* name;
  // Added to the label's own isotope number, not put in its place.
  int isotope;
};
constexpr LabelGroup kLabelGroups[] = {{"TMT+H", "TMT6plex", 0}, {"TMT+H+i", "TMT6plex", 1},
                                       {"iTRAQ+H", "iTRAQ4plex", 0}, {"iTRAQ+H+i", "iTRAQ4plex", 1}};

MzpafIon reporterMzpaf(const PeakLabel& label) {
  std::string name =
      label.text == "TMT" ? reporterName(label.key) : std::string(label.text) + std::string(label.key);
  int isotope = label.isotope;
  // No replacement name equals an engine name in the table, so the loop can run on without
  // replacing twice. "TMT+H+i" becomes TMT6plex with isotope 1, written "r[TMT6plex]+i" at
  // 230.17020847 + 1.003355 = 231.17356347.
  for (const LabelGroup& g : kLabelGroups)
    if (name == g.engine) {
      name = g.name;
      isotope += g.isotope;
    }
  for (const ReferenceIon& r : kReferenceIons)
    if (name == r.name) {
      MzpafIon out;
      out.text = "r[" + name + "]";
      appendIsotopeAndCharge(out.text, isotope, 1);
      out.mz = r.mz + isotope * kIsotopeStep;
      return out;
    }
  // A name missing from the list yields an empty ion, so the peak gets no text for this label.
  return {};
}

// A symbol the registry lacks counts as mass 0.0.
double symbolMass(const SymbolRegistry& symbols, std::string_view name) {
  auto it = symbols.ids.find(std::string(name));
  return it == symbols.ids.end() ? 0.0 : symbols.mass[static_cast<size_t>(it->second)];
}

double countsMass(const Counts& c, const SymbolRegistry& symbols) {
  double m = 0.0;
  for (const auto& [symbol, n] : c) m += n * symbolMass(symbols, symbol);
  return m;
}

// The precursor that lost a TMT reporter group, as the singly charged precursor less CO, the
// variant's water and ammonia, and the reporter's neutral formula (the reference ion less its
// proton: C8H15N with 13C and 15N by its name, "TMT127N" -> "C8H15[15N1]"). The engine's m/z
// for it is one electron mass above the m/z so computed.
MzpafIon precursorLessReporter(const Chemistry& chem, const std::vector<Composition>& residue,
                               bool negative, const PeakLabel& label, const MzpafSettings& s) {
  constexpr double kC13 = 13.00335483507, kN15 = 15.00010889888;
  const std::string name = reporterName(label.key);
  // The three digits after "TMT" less 126 give the number of heavy atoms; a final N means one of
  // them is 15N and the rest are 13C. Key "131" becomes TMT131N: 5 heavy atoms, one 15N and four
  // 13C, written "C4[13C4]H15[15N1]". std::stoi throws if no number stands there.
  const int heavy = std::stoi(name.substr(3, 3)) - 126;
  const int n15 = name.back() == 'N' ? 1 : 0, c13 = heavy - n15;
  std::string reporter;
  if (c13 < 8) reporter += "C" + std::to_string(8 - c13);
  if (c13 > 0) reporter += "[13C" + std::to_string(c13) + "]";
  reporter += n15 ? "H15[15N1]" : "H15N";
  std::vector<std::string> terms = {reporter, "CO"};
  // Splits a variant such as "-H2O-NH3" at its minus signs. Each round removes at least one
  // character, so the loop ends.
  for (std::string_view v = label.variant; !v.empty();) {
    v.remove_prefix(1);  // '-'
    const size_t next = std::min(v.find('-'), v.size());
    terms.emplace_back(v.substr(0, next));
    v.remove_prefix(next);
  }
  // Sorted by plain character order, the order appendMzpafDelta also uses: "p-C8H15[15N1]-CO-H2O".
  std::sort(terms.begin(), terms.end());
  // The reporter's mass is summed here from its isotopes, so the loop below must skip that term or
  // it would be subtracted twice.
  double loss = (8 - c13) * 12.0 + c13 * kC13 + 15 * symbolMass(*s.symbols, "H") +
                (1 - n15) * symbolMass(*s.symbols, "N") + n15 * kN15;
  MzpafIon out;
  out.text = "p";
  for (const std::string& t : terms) {
    out.text += "-" + t;
    if (t != reporter) loss += countsMass(formulaCounts(t), *s.symbols);
  }
  appendIsotopeAndCharge(out.text, label.isotope, 1);
  const Composition singly =
      prefixOf(residue, static_cast<int>(residue.size())) + chem.water + charges(chem.hydrogen, 1, negative);
  // The loss is neutral and the charge is 1, so its mass comes off the m/z undivided.
  out.mz = ionMz(singly, 1, negative, label.isotope, s) - loss;
  return out;
}


template <typename Labels, typename Map>
void appendPeak(std::string& out, const Labels& labels, size_t peak, double observed,
                const MzpafSettings& s, Map&& map) {
  // `out` may already hold other text; commas and the '?' depend only on what this call appends.
  const size_t start = out.size();
  std::vector<std::string> written;
  // Index 0 ends the chain, so entry 0 of the label array is never read as a label.
  for (uint32_t at = labels.head[peak]; at; at = labels.labels[at].next) {
    const MzpafIon ion = map(labels.labels[at]);
    // Different labels can map to the same text; the first is kept and later ones are dropped.
    if (ion.text.empty() || std::find(written.begin(), written.end(), ion.text) != written.end())
      continue;
    if (out.size() > start) out += ',';
    out += ion.text;
    appendMzpafDeviation(out, observed, ion.mz, s.ppm);
    written.push_back(ion.text);
  }
  // Reached both for a peak without labels and for one whose labels all mapped to an empty text.
  if (out.size() == start) out += '?';
}

}  // namespace

void appendMzpafDeviation(std::string& out, double observed, double theoretical, bool ppm) {
  out += '/';
  // Observed less theoretical: 500.001 against 500.000 gives "/2.0ppm", or "/0.0010" in m/z units.
  const double d = ppm ? (observed - theoretical) / theoretical * 1e6 : observed - theoretical;
  const int decimals = ppm ? 1 : 4;
  const double scale = std::pow(10.0, decimals);
  // Rounding comes before the zero test, so that -0.04 ppm is already zero when its sign is
  // cleared.
  double rounded = std::round(d * scale) / scale;
  if (rounded == 0.0) rounded = 0.0;  // no "-0.0"
  appendFixed(out, rounded, decimals);
  if (ppm) out += "ppm";
}

MzpafSettings mzpafSettings(const AnnotatorContext& ctx) {
  // The settings keep a pointer to the context's symbol registry, so the context's tables must
  // outlive them.
  return {&ctx.tables().symbols, ctx.electron_mass, ctx.tolerance.ppm != 0};
}

std::string mzpafFormula(const Composition& c, const SymbolRegistry& symbols) {
  return formulaOfCounts(countsOf(c, symbols));
}

void appendMzpafDelta(std::string& out, const Composition& delta, const SymbolRegistry& symbols) {
  Counts lost, gained;
  // Splits the delta by sign and stores absolute counts, which gives splitPart the positive maps
  // it needs.
  for (const auto& [symbol, n] : countsOf(delta, symbols)) (n < 0 ? lost[symbol] : gained[symbol]) = std::abs(n);
  std::vector<DeltaTerm> terms;
  splitPart(lost, '-', terms);
  splitPart(gained, '+', terms);
  // Losses and gains are sorted together by formula, so the text does not depend on the order in
  // which splitPart found them: NH3 and H2O come out as "-H2O-NH3".
  std::stable_sort(terms.begin(), terms.end(),
                   [](const DeltaTerm& a, const DeltaTerm& b) { return a.formula < b.formula; });
  for (const DeltaTerm& t : terms) {
    out += t.sign;
    if (t.count > 1) out += std::to_string(t.count);
    out += t.formula;
  }
}

MzpafIon plainMzpaf(const PlainIons& ions, const PeakLabel& label, const MzpafSettings& s) {
  // Reporters and precursors less a reporter are built from the label's texts, so they leave
  // before the fragment is looked up.
  if (label.kind == LabelKind::kReporter) return reporterMzpaf(label);
  const Chemistry& chem = *ions.chemistry;
  if (label.kind == LabelKind::kPrecursorLessReporter)
    return precursorLessReporter(chem, ions.residue, ions.negative, label, s);
  const IonKind& kind = label.ion;
  const Fragment& f = ions.fragments[kind.fragment];
  const int z = kind.charge;
  const bool neg = ions.negative;
  const Composition ion = ions.formula(kind, z);
  const Composition zh = charges(chem.hydrogen, z, neg);
  Composition base;
  std::string type;
  switch (f.family) {
    case IonFamily::kB:
      type = backboneType(chem, ions.residue, 'b', f.number, zh, base);
      break;
    case IonFamily::kA:
      type = backboneType(chem, ions.residue, 'a', f.number, zh, base);
      break;
    case IonFamily::kY:
      type = backboneType(chem, ions.residue, 'y', f.number, zh, base);
      break;
    case IonFamily::kPrecursor:
      type = backboneType(chem, ions.residue, 'p', 0, zh, base);
      break;
    case IonFamily::kImmonium:
      // The stem's second character is taken as the residue letter. Only charge 1 qualifies,
      // because immoniumType builds its base with a single charge hydrogen.
      if (z == 1 && ions.stem(f).size() >= 2)
        type = immoniumType(chem, ions.stem(f)[1], ion, neg, base);
      break;
    case IonFamily::kInternal:
      // Matched on the fragment's own formula, not the ion's, so a further loss on the ion does
      // not hide the run; finish writes that loss against the base.
      if (z == 1) type = internalType(chem, ions.residue, f.formula, neg, base);
      break;
    default:  // the glycopeptide path's own families have no plain fragment
      break;
  }
  if (type.empty()) return formulaIon(ion, z, neg, label.isotope, s);
  return finish(std::move(type), ion, base, z, neg, label.isotope, s);
}

MzpafIon glycoMzpaf(const GlycoScratch& scratch, const GlycoLabel& label, const MzpafSettings& s) {
  const GlycoIons& g = scratch.ions;
  const Chemistry& chem = *g.chemistry;
  // Must come before the general plain case: this label needs the glycopeptide's residues, while
  // plainMzpaf would take those of the internal pieces.
  if (label.ion == GlycoLabel::kPlainLabel && label.plain.kind == LabelKind::kPrecursorLessReporter)
    return precursorLessReporter(chem, g.residue, g.negative, label.plain, s);
  if (label.ion == GlycoLabel::kPlainLabel) return plainMzpaf(scratch.internal, label.plain, s);
  const GlycoIon& gi = g.ions[label.ion];
  const GlycoName& name = g.names[gi.name];
  const int z = gi.charge;
  const bool neg = g.negative;
  // The isotope number is kept in the plain part of the label for glycopeptide ions too.
  const int isotope = label.plain.isotope;
  const Composition ion = g.formula(gi.name, z);
  const Composition zh = charges(chem.hydrogen, z, neg);
  Composition base;
  std::string type;
  switch (name.family) {
    case IonFamily::kB:
    // Both families share the b type and base; whatever sets their compositions apart is written
    // as a delta. The two y families work alike.
    case IonFamily::kBPrime:
      type = backboneType(chem, g.residue, 'b', name.number, zh, base);
      break;
    case IonFamily::kA:
      type = backboneType(chem, g.residue, 'a', name.number, zh, base);
      break;
    case IonFamily::kY:
    case IonFamily::kYPrime:
      type = backboneType(chem, g.residue, 'y', name.number, zh, base);
      break;
    case IonFamily::kPrecursor:
    // The base is the residues with water and charge hydrogens, so anything more the ion holds is
    // written as a gain on "p".
    case IonFamily::kYIon:
      type = backboneType(chem, g.residue, 'p', 0, zh, base);
      break;
    case IonFamily::kOxonium: {
      // A part index out of range, or a part without a full name, leaves the type empty and leads
      // to the formula writing.
      if (name.part >= g.parts.size()) break;
      const std::string unimod = glycanReferenceName(g.partText(name.part));
      if (unimod.empty()) break;
      type = "r[" + unimod + "]";
      base = g.parts[name.part].formula + zh;
      break;
    }
    case IonFamily::kImmonium: {
      // Climbs from a name with a loss to the ancestor without one, because the residue letter is
      // read from that root text. The loss itself still shows, as the ion's composition is
      // compared with the immonium base.
      uint32_t stem = gi.name;
      while (g.names[stem].loss != LossKind::kNone && g.names[stem].parent >= 0)
        stem = static_cast<uint32_t>(g.names[stem].parent);
      const GlycoName& root = g.names[stem];
      const std::string_view text = g.text(root.text_at, root.text_size);
      if (z == 1 && text.size() >= 2 && text[0] == 'I')
        type = immoniumType(chem, text[1], ion, neg, base);
      break;
    }
    // No type is set, so these ions are written by formula.
    case IonFamily::kDiagnostic:
      break;
    case IonFamily::kInternal:  // internal pieces are plain labels
      break;
  }
  if (type.empty()) return formulaIon(ion, z, neg, isotope, s);
  return finish(std::move(type), ion, base, z, neg, isotope, s);
}

// Appends to `out` without clearing it. The scratch must still hold the ions its labels were made
// from, since labels refer to fragments by index.
void appendMzpafPeak(std::string& out, const PlainScratch& s, size_t peak, double observed_mz,
                     const MzpafSettings& settings) {
  appendPeak(out, s.labels, peak, observed_mz, settings,
             [&](const PeakLabel& l) { return plainMzpaf(s.ions, l, settings); });
}

void appendMzpafPeak(std::string& out, const GlycoScratch& s, size_t peak, double observed_mz,
                     const MzpafSettings& settings) {
  appendPeak(out, s.labels, peak, observed_mz, settings,
             [&](const GlycoLabel& l) { return glycoMzpaf(s, l, settings); });
}

}  // namespace velmora
