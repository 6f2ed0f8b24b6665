/*
 * Turns a record's sequence and its modification items into two strings, built side by side in one
 * walk over the residues. First each item becomes a Written holding its ProForma text, its mass,
 * its place and, if it has one, its Unimod accession; the name decides between a glycan, a mark, a
 * Unimod entry and an elemental formula. The walk then picks the entries for the N-terminus, each
 * residue and the C-terminus. ProForma gets one bracket per entry, while the modified sequence
 * folds the entries of one place into a single accession or mass sum.
 */
#include "annotation/analyte_notation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "annotation/glyco_annotation.h"
#include "annotation/plain_annotation.h"
#include "chemistry/formula.h"
#include "chemistry/unimod_names.h"
#include "core/numbers.h"
#include "chemistry/annotator_context.h"
#include "ions/glycan_compositions.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

// Glycan unit codes of the engine and their ProForma 2.0 monosaccharide names.
constexpr std::pair<const char*, const char*> kProformaUnits[] = {
    {"Sg", "NeuGc"}, {"G", "HexNAc"}, {"H", "Hex"}, {"F", "Fuc"}, {"S", "NeuAc"}, {"P", "Pent"}};

constexpr std::string_view kElements[] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
    "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re",
    "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db",
    "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};

// "HexNAc4Hex5Fuc1" from the engine's composition text "G4H5F"; empty when a unit has no name.
std::string proformaGlycan(std::string_view part) {
  std::string out;
  while (!part.empty()) {
    const char* name = nullptr;
    // The first matching prefix wins, so Sg has to stand before S in the table: with S first,
    // "Sg2" would be read as S and then fail at the g.
    for (const auto& [code, proforma] : kProformaUnits)
      if (part.substr(0, std::string_view(code).size()) == code) {
        name = proforma;
        part.remove_prefix(std::string_view(code).size());
        break;
      }
    if (!name) return {};
    int n = 0;
    while (!part.empty() && part[0] >= '0' && part[0] <= '9') {
      // Capped at a million while reading, so a long run of digits cannot overflow the int.
      n = std::min(n * 10 + (part[0] - '0'), 1000000);
      part.remove_prefix(1);
    }
    out += name;
    // A code without digits leaves n at zero and stands for one unit.
    out += std::to_string(n == 0 ? 1 : n);
  }
  return out;
}

// A composition as a ProForma formula (C, H, then the other symbols in order; a count of one
// left out), empty when a symbol is no element or nothing is left.
std::string proformaFormula(const std::map<std::string, int>& counts) {
  std::string out;
  // Negative counts are written with their sign, so a loss of one hydrogen gives "H-1".
  auto term = [&](const std::string& symbol, int n) {
    if (n == 0) return;
    out += symbol;
    if (n != 1) out += std::to_string(n);
  };
  // Checked before anything is written, so one unknown symbol rejects the whole formula and not
  // just its own term.
  for (const auto& [symbol, n] : counts)
    if (!isChemicalElement(symbol)) return {};
  if (auto it = counts.find("C"); it != counts.end()) term("C", it->second);
  if (auto it = counts.find("H"); it != counts.end()) term("H", it->second);
  for (const auto& [symbol, n] : counts)
    if (symbol != "C" && symbol != "H") term(symbol, n);
  return out;
}

// Signed mass with four decimals, such as "+15.9949". The sign is written separately because a
// positive number needs its "+" too.
std::string massDelta(double mass) {
  std::string out = mass < 0 ? "-" : "+";
  appendFixed(out, std::abs(mass), 4);
  return out;
}

// One modification as written in both notations.
struct Written {
  int position = 0;
  ModPlace place = ModPlace::kResidue;
  std::string proforma;  // inside the brackets
  std::string unimod;    // "UniMod:4", empty: the mass
  double mass = 0.0;
  bool massless = false;  // a mark: nothing in the modified sequence
};

// `w.mass` is set: the composition's mass.
Written fromCounts(std::map<std::string, int> counts, Written w) {
  // Zero counts go first: an empty map then means no net change, and a pseudo-element that cancels
  // out no longer blocks the formula.
  std::erase_if(counts, [](const auto& term) { return term.second == 0; });
  const std::string formula = proformaFormula(counts);
  // A symbol that is no element (a label's pseudo-element) leaves only the mass to write.
  w.proforma = !formula.empty() ? "Formula:" + formula : massDelta(w.mass);
  if (counts.empty()) w.massless = true;
  return w;
}

// Works out both spellings of one modification. The place stays at kResidue unless a Unimod entry
// sets another one, and an empty `unimod` makes appendModified fall back to the mass.
Written writtenModification(std::string_view name, int position, const SpectrumRecord& r,
                            const AnnotatorContext& ctx) {
  Written w;
  w.position = position;
  if (name.rfind("G:", 0) == 0) {
    std::string formula;
    if (const std::string* row = modFormulaOf(r, ctx.tables(), std::string(name))) formula = *row;
    const std::map<std::string, int> counts = formulaCounts(formula);
    w.mass = formulaMass(formula, ctx.tables().elements);
    const std::string glycan = proformaGlycan(name.substr(2));
    // Units without a ProForma name fall back to the elemental formula, or to the mass if that
    // fails as well.
    if (glycan.empty()) return fromCounts(counts, w);
    w.proforma = "Glycan:" + glycan;
    return w;
  }
  const Composition* c = ctx.tables().chemistry.mod(name);
  // An unknown name keeps an empty ProForma text, which notateAnalyte filters out, so it appears
  // in neither string.
  if (!c) {
    w.massless = true;
    return w;
  }
  const bool builtin = ctx.tables().mod_added_lines.find(std::string(name)) == ctx.tables().mod_added_lines.end();
  // A position outside the sequence has no residue letter; the zero character stands in and avoids
  // reading out of bounds.
  const char residue = position >= 0 && position < static_cast<int>(r.sequence.size())
                           ? r.sequence[static_cast<size_t>(position)]
                           : '\0';
  const ModNotation n =
      notateModification(name, builtin, residue, position, static_cast<int>(r.sequence.size()));
  if (n.mark) {
    w.proforma = "INFO:" + std::string(name);
    w.massless = true;
    return w;
  }
  if (n.unimod) {
    w.place = n.place;
    w.proforma = std::string(n.unimod->title);
    w.unimod = "UniMod:" + std::to_string(n.unimod->accession);
    w.mass = compositionMass(*c, ctx.tables().symbols);
    return w;
  }
  std::map<std::string, int> counts;
  // Added rather than assigned, so slots that share a symbol name are summed into one term.
  for (int i = 0; i < c->width; ++i)
    if (c->counts[i] != 0) counts[ctx.tables().symbols.names[static_cast<size_t>(i)]] += c->counts[i];
  w.mass = compositionMass(*c, ctx.tables().symbols);
  return fromCounts(std::move(counts), w);
}

// The modifications written at one place of the modified sequence: one Unimod accession, or
// the mass of them all (a reader takes one modification per residue).
void appendModified(std::string& out, const std::vector<const Written*>& at) {
  std::vector<const Written*> massive;
  for (const Written* w : at)
    if (!w->massless) massive.push_back(w);
  if (massive.empty()) return;
  // A sum has no accession, so the Unimod form needs exactly one entry with mass. Two entries of
  // 57.0215 and 15.9949 on one residue become "[+73.0164]".
  if (massive.size() == 1 && !massive[0]->unimod.empty()) {
    out += "(" + massive[0]->unimod + ")";
    return;
  }
  double mass = 0.0;
  for (const Written* w : massive) mass += w->mass;
  out += "[" + massDelta(mass) + "]";
}

}  // namespace

bool isChemicalElement(std::string_view symbol) {
  return std::find(std::begin(kElements), std::end(kElements), symbol) != std::end(kElements);
}

AnalyteNotation notateAnalyte(const SpectrumRecord& r, const AnnotatorContext& ctx,
                              const PlainScratch* plain, const GlycoScratch* glyco) {
  std::vector<Written> mods;
  // The plain path wins if both are given; with neither, the result is the bare sequence in both
  // strings.
  const ModificationSites* sites = plain ? &plain->ions.mods : glyco ? &glyco->ions.mods : nullptr;
  if (sites)
    for (const ModificationItem& item : sites->items)
      mods.push_back(writtenModification(item.name, item.position, r, ctx));
  const int length = static_cast<int>(r.sequence.size());
  // Collects the entries of one place in item order; the position counts only for residues. The
  // pointers refer into `mods`, which must not grow from here on.
  auto placed = [&](ModPlace place, int position) {
    std::vector<const Written*> at;
    for (const Written& w : mods)
      if (w.place == place && (place != ModPlace::kResidue || w.position == position) &&
          !w.proforma.empty())
        at.push_back(&w);
    return at;
  };
  AnalyteNotation out;
  const auto n_term = placed(ModPlace::kNTerm, 0);
  for (const Written* w : n_term) out.proforma += "[" + w->proforma + "]";
  // ProForma separates terminal brackets from the sequence with one hyphen, however many brackets
  // there are; the modified sequence has none.
  if (!n_term.empty()) out.proforma += "-";
  appendModified(out.modified, n_term);
  for (int i = 0; i < length; ++i) {
    out.proforma += r.sequence[static_cast<size_t>(i)];
    out.modified += r.sequence[static_cast<size_t>(i)];
    const auto at = placed(ModPlace::kResidue, i);
    for (const Written* w : at) out.proforma += "[" + w->proforma + "]";
    appendModified(out.modified, at);
  }
  const auto c_term = placed(ModPlace::kCTerm, 0);
  // At the C-terminus the hyphen comes before the brackets, the mirror image of the N-terminal
  // order.
  if (!c_term.empty()) out.proforma += "-";
  for (const Written* w : c_term) out.proforma += "[" + w->proforma + "]";
  appendModified(out.modified, c_term);
  return out;
}

}  // namespace velmora
