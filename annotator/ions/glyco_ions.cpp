#include "ions/glyco_ions.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "chemistry/annotator_context.h"
#include "chemistry/chemistry.h"
#include "chemistry/glyco_chemistry.h"
#include "ions/fragment_builder.h"
#include "ions/glycan_compositions.h"
#include "ions/ion_losses.h"
#include "ions/walk_order.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

using glyco_code::slotOf;

bool has(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

void appendNumber(std::string& out, int n) {
  // Sixteen characters hold any 32-bit int with its sign, so to_chars cannot run out of room.
  char buf[16];
  char* end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out.append(buf, static_cast<size_t>(end - buf));
}

// Reads the digits at the front of the text: "12H" gives 12. Text that starts with no digit gives
// 0, which the callers take as a unit written without a count, so as one.
int leadingCount(std::string_view text) {
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Parts that may stay on the peptide of a Y ion: HexNAc alone, two, with fucose, and every
// part holding both HexNAc and hexose.
bool yEligible(std::string_view k) {
  // Both unit orders are listed because the comparison is on the text. A part such as "G3" has no
  // hexose and is refused, while "G2H" passes through the test below.
  if (k == "G" || k == "G2" || k == "GF" || k == "FG" || k == "G2F" || k == "FG2") return true;
  return has(k, "G") && has(k, "H");
}

// The result points into gc.y_labels and is null when no label has exactly this composition.
const std::string* yLabel(const GlycoChemistry& gc, std::string_view composition) {
  for (const auto& [k, label] : gc.y_labels)
    if (k == composition) return &label;
  return nullptr;
}

}  // namespace

// Tries the label of the whole composition first, then the label of its leading run of G, H and
// digits with the remaining text added. For "G2H3F" the run is "G2H3", so the name becomes that
// label followed by "F". Without a usable label the name is "Y0+{G2H3F}".
void appendYIonName(std::string& out, const GlycoChemistry& gc, std::string_view composition) {
  // The composition may be a view into `out` itself, which the appends below can move.
  const std::string key(composition);
  const std::string_view k = key;
  const size_t start = out.size();
  if (const std::string* label = yLabel(gc, k)) {
    out += *label;
  } else if (has(k, "G")) {
    size_t run = 0;
    while (run < k.size() && (k[run] == 'G' || k[run] == 'H' || (k[run] >= '0' && k[run] <= '9'))) ++run;
    if (const std::string* core = yLabel(gc, k.substr(0, run))) {
      out += *core;
      out += k.substr(run);
    }
  }
  // A label is kept only when it starts with 'Y'. Anything else is cut off again, back to what the
  // caller had in `out`, before the general form is written.
  if (out.size() > start && out[start] == 'Y') return;
  out.resize(start);
  out += "Y0+{";
  out += k;
  out += '}';
}

namespace {

// One copy of a formula for all its charges: at(z) is the formula with the charge's hydrogens,
// written over the last charge's (the same counts, symbols and width as a fresh copy each time).
class Charged {
 public:
  Charged(const Composition& c, int hydrogen, bool negative) : f_(c), h_(hydrogen), negative_(negative) {
    if (h_ >= 0) {
      base_ = c.counts[h_];
      f_.add(h_, 0);
    }
  }
  const Composition& at(int z) {
    if (h_ >= 0) f_.counts[h_] = base_ + (negative_ ? -z : z);
    return f_;
  }

 private:
  Composition f_;
  int h_;
  bool negative_;
  int32_t base_ = 0;
};

struct Builder : FragmentBuilder<Builder> {
  GlycoIons& g;
  const GlycoChemistry& gc;
  // Index into g.names of the fragment with that number, or -1 where no fragment was made.
  // backbone() fills both and primed() reads them.
  std::vector<int32_t> b_name, y_name;  // by fragment number
  int32_t p_name = -1;
  // Shared text buffer. precursorFlags() overwrites it, so a caller must finish with its own text
  // there, or build it again, around that call.
  std::string scratch;

  Builder(SpectrumRecord& record, const LoadedTables& t, GlycoIons& ions)
      : FragmentBuilder(record, t, ions.mods), g(ions), gc(t.glyco_chemistry) {}

  Charged charged(const Composition& c) const { return Charged(c, g.hydrogen, g.negative); }
  double formulaMz(const Composition& f, int z) const {
    return (compositionMass(f, tables.symbols) - z * r.electron_mass_signed) / z;
  }

  uint32_t addFormula(const Composition& c) {
    g.formulas.push_back(c);
    return static_cast<uint32_t>(g.formulas.size() - 1);
  }
  // A stem whose text is appended to g.texts after this call by the caller.
  uint32_t stem(IonFamily family, uint32_t formula, int number = 0, uint8_t variant = kBare) {
    GlycoName n;
    n.family = family;
    n.formula = formula;
    n.number = static_cast<int16_t>(number);
    n.variant = variant;
    n.text_at = static_cast<uint32_t>(g.texts.size());
    g.names.push_back(n);
    return static_cast<uint32_t>(g.names.size() - 1);
  }
  void endText(uint32_t name) {
    GlycoName& n = g.names[name];
    n.text_size = static_cast<uint16_t>(g.texts.size() - n.text_at);
  }
  uint32_t stem(IonFamily family, uint32_t formula, std::string_view text, int number = 0,
                uint8_t variant = kBare) {
    const uint32_t n = stem(family, formula, number, variant);
    g.texts += text;
    endText(n);
    return n;
  }
  std::string_view stemText(const GlycoName& n) const { return g.text(n.text_at, n.text_size); }

  // The ions of a name are stored as one run, given by first_ion and ion_count. All ions of a name
  // must therefore be entered before the first ion of another name, or the run would take in
  // foreign ions.
  void ion(uint32_t name, double mz, int z, int code) {
    GlycoName& n = g.names[name];
    if (n.ion_count == 0) n.first_ion = static_cast<uint32_t>(g.ions.size());
    ++n.ion_count;
    GlycoIon ion;
    ion.mz = mz;
    ion.name = name;
    ion.charge = static_cast<int16_t>(z);
    ion.slot = static_cast<uint8_t>(slotOf(code));
    // The ion's own index in g.ions. It stays with the copy in the walk, where it selects the
    // ion's `keep` flag and settles ties.
    ion.entry = static_cast<uint32_t>(g.ions.size());
    g.ions.push_back(ion);
  }
  // Enters the ion at charge z when its composition holds no negative count.
  bool glycanIon(uint32_t name, const Composition& f, int z, int code) {
    if (f.hasNegative()) return false;
    ion(name, formulaMz(f, z), z, code);
    return true;
  }
  // Drops the last name when no ion was made of it.
  void keepIfMade(uint32_t name) {
    // Only the last name can be removed, because the ions and child names refer to names by index.
    // No formula is removed, as the loss names this is used for share the formula of their parent.
    if (g.names[name].ion_count == 0 && name + 1 == g.names.size()) g.names.pop_back();
  }

  // A glycan's row is the record's own; the other modifications are loaded chemistry.
  const Composition* modComposition(std::string_view name) const {
    return isGlycanName(name) ? modCompositionOf(r, tables, name) : chem.mod(name);
  }
  // The backbone's, the precursor's and the immonium ions' names and ions.
  uint32_t fragment(IonFamily family, std::string_view text, int number, const Composition& formula, double) {
    const uint32_t name = stem(family, addFormula(formula), text, number);
    if (family == IonFamily::kB) b_name[static_cast<size_t>(number)] = static_cast<int32_t>(name);
    if (family == IonFamily::kY) y_name[static_cast<size_t>(number)] = static_cast<int32_t>(name);
    if (family == IonFamily::kPrecursor) p_name = static_cast<int32_t>(name);
    return name;
  }
  void ion(uint32_t name, IonFamily family, double mz, int z) { ion(name, mz, z, familyCode(family)); }

  void backbone() {
    b_name.assign(static_cast<size_t>(r.length + 1), -1);
    y_name.assign(static_cast<size_t>(r.length + 1), -1);
    FragmentBuilder::backbone(g.residue);
  }

  void singlyCharged(IonFamily family, std::string_view prefix, std::string_view text,
                     const Composition& formula, double mass) {
    const uint32_t name = stem(family, addFormula(formula));
    g.texts += prefix;
    g.texts += text;
    endText(name);
    ion(name, mass - r.electron_mass_signed, 1, glyco_code::kImmonium);
  }

  // Immonium and side-chain ions, then the diagnostic glycopeptide fragments named by their
  // formulas.
  void immonium() {
    FragmentBuilder::immonium();
    for (const NamedComposition& ion : gc.diagnostic_ions)
      singlyCharged(IonFamily::kDiagnostic, "", ion.name, ion.formula, ion.mass);
  }
  // Every choice of 0..total of each unit the glycan carries, all zero excepted; the text lists
  // the units in their fixed order, with the count written when it is above 1.
  void glycanParts() {
    g.parts.clear();
    struct Unit {
      const GlycanUnit* unit;
      int32_t total;
    };
    std::vector<Unit> units;
    for (size_t u = 0; u < gc.units.size() && u < r.glycan_unit_totals.size(); ++u)
      if (r.glycan_unit_totals[u] > 0) units.push_back({&gc.units[u], r.glycan_unit_totals[u]});
    if (units.empty()) return;
    std::vector<int32_t> counts(units.size(), 0);
    while (true) {
      size_t j = 0;
      while (j < units.size() && counts[j] == units[j].total) counts[j++] = 0;
      if (j == units.size()) break;
      ++counts[j];
      GlycanPart part;
      part.text_at = static_cast<uint32_t>(g.texts.size());
      for (size_t u = 0; u < units.size(); ++u) {
        if (counts[u] == 0) continue;
        g.texts += units[u].unit->code;
        if (counts[u] > 1) appendNumber(g.texts, counts[u]);
        part.formula.addScaled(units[u].unit->formula, counts[u]);
      }
      part.text_size = static_cast<uint16_t>(g.texts.size() - part.text_at);
      const std::string_view k = g.text(part.text_at, part.text_size);
      part.small = countGlycanUnits(k) < 3;
      part.hexnac_only = k == "G";
      part.sialic_only = k == "S";
      g.parts.push_back(part);
    }
  }

  uint32_t oxoniumStem(uint32_t p, uint8_t variant, const Composition& formula,
                       std::string_view suffix) {
    const uint32_t name = stem(IonFamily::kOxonium, addFormula(formula), 0, variant);
    g.names[name].part = p;
    g.texts += '{';
    g.texts += g.partText(p);
    g.texts += '}';
    g.texts += suffix;
    endText(name);
    return name;
  }

  // Oxonium ions {K} at every charge, with water losses for parts of one or two units and the
  // fixed ring-fragment losses of HexNAc and of sialic acid.
  void oxonium() {
    const int abs = r.abs_charge;
    for (uint32_t p = 0; p < g.parts.size(); ++p) {
      const GlycanPart& part = g.parts[p];  // the parts stay as they are while names are made
      const uint32_t base = oxoniumStem(p, kBare, part.formula, "");
      Charged bare = charged(part.formula);
      for (int z = 1; z <= abs; ++z)
        glycanIon(base, bare.at(z), z, z == 1 ? glyco_code::kOxonium : glyco_code::kConditionalFragment);
      const std::vector<NamedComposition>* rings =
          part.hexnac_only ? &gc.hexnac_ring_losses : part.sialic_only ? &gc.sialic_ring_losses : nullptr;
      if (rings)
        for (uint8_t row = 0; row < rings->size(); ++row) {
          const NamedComposition& loss = (*rings)[row];
          scratch.assign("-");
          scratch += loss.name;
          const uint32_t name = oxoniumStem(p, kRingLoss, part.formula + loss.formula, scratch);
          g.names[name].row = row;
          g.names[name].flags = loss.flags;
          g.names[name].parent = static_cast<int32_t>(base);
          Charged f = charged(g.formulas[g.names[name].formula]);
          for (int z = 1; z <= abs; ++z)
            glycanIon(name, f.at(z), z,
                      z == 1 ? glyco_code::kFirstLoss + glyco_code::kOxonium : glyco_code::kConditionalFragment);
        }
      if (!part.small) continue;
      const uint32_t one = oxoniumStem(p, kOneWater, part.formula + chem.minus_water, "-H2O");
      g.names[one].flags = kWaterText;
      g.names[one].parent = static_cast<int32_t>(base);
      g.names[base].water_loss = static_cast<int32_t>(one);
      Charged f_one = charged(g.formulas[g.names[one].formula]);
      for (int z = 1; z <= abs; ++z) glycanIon(one, f_one.at(z), z, glyco_code::kFirstLoss + glyco_code::kOxonium);
      const uint32_t two = oxoniumStem(p, kTwoWaters, g.formulas[g.names[one].formula] + chem.minus_water, "-2H2O");
      g.names[two].flags = kTwoWaterText;
      g.names[two].parent = static_cast<int32_t>(base);
      Charged f_two = charged(g.formulas[g.names[two].formula]);
      for (int z = 1; z <= abs; ++z)
        glycanIon(two, f_two.at(z), z,
                  z == 1 ? glyco_code::kFurtherLoss + glyco_code::kOxonium : glyco_code::kConditionalFragment);
    }
  }

  // Y ions at every charge of the precursor: Y0 (the peptide without its glycans), Y0+C4H6NO
  // (a cross-ring part of the innermost HexNAc left on) and Y0 with every part of the glycan
  // that can remain on the peptide. A charge at which Y0 cannot exist has none of them.
  void yIons() {
    if (p_name < 0 || r.abs_charge < 1) return;
    Composition y0 = g.formulas[g.names[static_cast<size_t>(p_name)].formula];
    for (const GlycanName& glycan : r.glycan_names) y0.addScaled(glycan.negated, glycan.sites);
    const int abs = r.abs_charge;
    std::vector<bool>& exists = y0_exists;
    exists.assign(static_cast<size_t>(abs + 1), false);
    Charged y0_at = charged(y0);
    for (int z = 1; z <= abs; ++z) exists[static_cast<size_t>(z)] = !y0_at.at(z).hasNegative();
    auto make = [&](uint32_t name, int code) {
      Charged f = charged(g.formulas[g.names[name].formula]);
      for (int z = 1; z <= abs; ++z)
        if (exists[static_cast<size_t>(z)]) glycanIon(name, f.at(z), z, code);
    };
    const uint32_t y0_name = stem(IonFamily::kYIon, addFormula(y0), "Y0");
    make(y0_name, glyco_code::kY);
    const uint32_t cross = stem(IonFamily::kYIon, addFormula(y0 + gc.cross_ring), "Y0+C4H6NO", 0, kCrossRing);
    make(cross, glyco_code::kFirstLoss + glyco_code::kY);
    for (uint32_t p = 0; p < g.parts.size(); ++p) {
      const std::string_view k = g.partText(p);
      if (!yEligible(k)) continue;
      // An N-glycan keeps both core HexNAc or none of them on the peptide, never one alone with
      // further units.
      if (r.is_n_glycan && !passesNGlycanCore(k)) continue;
      const uint32_t name = stem(IonFamily::kYIon, addFormula(y0 + g.parts[p].formula), 0, kWithPart);
      g.names[name].part = p;
      // The part's text lives in g.texts too, which the name may move while it grows.
      std::string& part = g.name_scratch[0];
      part.assign(g.partText(p));
      appendYIonName(g.texts, gc, part);
      endText(name);
      make(name, glyco_code::kY);
    }
  }
  std::vector<bool> y0_exists;

  // b' or y' ions: every b or y fragment that carries glycan units, without them, then with
  // C4H6NO, one HexNAc or two HexNAc left on.
  void primed(bool b) {
    const std::vector<int32_t>& units_by_number = b ? r.prefix_glycan_units : r.suffix_glycan_units;
    const std::vector<int32_t>& hexnac_by_number = b ? r.prefix_hexnac_count : r.suffix_hexnac_count;
    const std::vector<int32_t>& parents = b ? b_name : y_name;
    static const Composition kNone;
    const Composition* hexnac = chem.mod("G");
    if (!hexnac) hexnac = &kNone;
    // A unit's atoms are its modification row's.
    const size_t unit_count = r.glycan_unit_totals.size();
    unit_rows.resize(unit_count);
    for (size_t u = 0; u < unit_count; ++u) {
      const Composition* unit = chem.mod(gc.units[u].code);
      unit_rows[u] = unit ? unit : &kNone;
    }
    for (size_t n = 1; n < parents.size(); ++n) {
      if (parents[n] < 0) continue;
      if ((n + 1) * unit_count > units_by_number.size()) continue;
      const int32_t* units = &units_by_number[n * unit_count];
      if (std::none_of(units, units + unit_count, [](int32_t c) { return c > 0; })) continue;
      const GlycoName parent = g.names[static_cast<size_t>(parents[n])];
      if (parent.ion_count == 0) continue;
      Composition without_glycan;
      for (size_t u = 0; u < unit_count; ++u)
        if (units[u] > 0) without_glycan.addScaled(*unit_rows[u], -units[u]);
      const int hexnacs = n < hexnac_by_number.size() ? std::min(2, hexnac_by_number[n]) : 0;
      const Composition stripped = g.formulas[parent.formula] + without_glycan;
      const IonFamily family = b ? IonFamily::kBPrime : IonFamily::kYPrime;
      auto name = [&](uint8_t variant, const Composition& formula, std::string_view suffix) {
        const uint32_t id = stem(family, addFormula(formula), static_cast<int>(n), variant);
        g.texts += b ? "b'" : "y'";
        appendNumber(g.texts, static_cast<int>(n));
        g.texts += suffix;
        endText(id);
        return id;
      };
      const uint32_t bare = name(kBare, stripped, "");
      const uint32_t cross = name(kCrossRing, stripped + gc.cross_ring, "+C4H6NO");
      uint32_t with[2] = {0, 0};
      for (int j = 1; j <= hexnacs; ++j) {
        Composition f = stripped;
        f.addScaled(*hexnac, 1);
        if (j == 2) f.addScaled(*hexnac, 1);
        with[j - 1] = name(static_cast<uint8_t>(kOneHexNAc + j - 1), f, j == 1 ? "+{G}" : "+{G2}");
      }
      // Which charges pass: the stripped ion, then the one with C4H6NO.
      const uint32_t first = parent.first_ion;
      const uint32_t count = parent.ion_count;
      pass.assign(count, 0);
      Charged stripped_at = charged(stripped);
      Charged cross_at = charged(g.formulas[g.names[cross].formula]);
      for (uint32_t k = 0; k < count; ++k) {
        const int z = g.ions[first + k].charge;
        if (stripped_at.at(z).hasNegative()) continue;
        pass[k] = cross_at.at(z).hasNegative() ? 1 : 2;
      }
      for (uint32_t k = 0; k < count; ++k) {
        const int z = g.ions[first + k].charge;
        if (pass[k] >= 1) glycanIon(bare, stripped_at.at(z), z, glyco_code::kPrimed);
      }
      const int cross_code = b ? glyco_code::kFurtherLoss + glyco_code::kPrimed
                               : glyco_code::kFirstLoss + glyco_code::kPrimed;
      for (uint32_t k = 0; k < count; ++k) {
        const int z = g.ions[first + k].charge;
        if (pass[k] == 2)
          glycanIon(cross, cross_at.at(z), z,
                    z == 1 ? glyco_code::kFirstLoss + glyco_code::kPrimed : cross_code);
      }
      for (int j = 0; j < hexnacs; ++j) {
        Charged with_at = charged(g.formulas[g.names[with[j]].formula]);
        for (uint32_t k = 0; k < count; ++k) {
          const int z = g.ions[first + k].charge;
          if (pass[k] == 2)
            glycanIon(with[j], with_at.at(z), z,
                      z == 1 ? glyco_code::kFirstLoss + glyco_code::kPrimed
                             : glyco_code::kFurtherLoss + glyco_code::kPrimed);
        }
      }
    }
  }
  std::vector<uint8_t> pass;
  std::vector<uint8_t> made_rows;  // doubleLosses: the rows made for glycopeptides
  std::vector<const Composition*> unit_rows;  // by loaded unit

  // The whole name of a precursor-family name, for the two flags the register reads.
  void precursorFlags(uint32_t id) {
    if (g.names[id].family == IonFamily::kPrecursor) precursorName(id);
  }
  void precursorName(uint32_t id) {
    GlycoName& n = g.names[id];
    scratch.clear();
    g.appendName(scratch, id);
    n.precursor_water = has(scratch, "p-H2O");
    n.precursor_ammonia = has(scratch, "p-NH3");
  }

  uint32_t lossName(uint32_t parent, LossKind loss, uint8_t row, uint8_t key, uint8_t repeat,
                    uint8_t flags) {
    // Filled in place: a name built aside and copied in stalled on its byte fields.
    GlycoName& n = g.names.emplace_back();
    const GlycoName& p = g.names[parent];  // taken after the vector has grown
    static_cast<IonIdentity&>(n) = IonIdentity{p.family, loss, key, repeat, row};
    n.number = p.number;
    n.part = p.part;
    n.variant = p.variant;
    n.parent = static_cast<int32_t>(parent);
    n.formula = p.formula;
    n.flags = static_cast<uint8_t>(p.flags | flags);
    return static_cast<uint32_t>(g.names.size() - 1);
  }

  int familyCode(IonFamily f) const {
    switch (f) {
      case IonFamily::kPrecursor: return glyco_code::kPrecursor;
      case IonFamily::kYIon: return glyco_code::kY;
      case IonFamily::kB:
      case IonFamily::kY: return glyco_code::kBackbone;
      case IonFamily::kBPrime:
      case IonFamily::kYPrime: return glyco_code::kPrimed;
      case IonFamily::kA: return glyco_code::kA;
      case IonFamily::kOxonium: return glyco_code::kOxonium;
      default: return glyco_code::kImmonium;
    }
  }

  bool inIonTable(const GlycoName& n) const {
    return n.loss == LossKind::kNone || n.loss == LossKind::kLabelGroup;
  }

  // Ions that lost the modification group j = 1 .. n times: n is every site (up to
  // `repeat_max`) for the precursor and the Y ions, the sites inside the fragment for b, y, b'
  // and y' ions. The glycopeptide path takes no water with them.
  void repeatedLosses(uint8_t key_index, int repeat_max, bool) {
    const ModLossKey& key = chem.mod_losses[key_index];
    const TrackedSites* tracked = mods.find(key.key);
    auto sites = [&](bool c_terminal, int n) { return tracked ? tracked->within(c_terminal, n) : 0; };
    const uint32_t parents = static_cast<uint32_t>(g.names.size());
    for (uint8_t row = 0; row < key.rows.size(); ++row) {
      const LossRow& loss = key.rows[row];
      for (uint32_t p = 0; p < parents; ++p) {
        const GlycoName parent = g.names[p];
        if (!inIonTable(parent) || parent.ion_count == 0) continue;
        int n = 0;
        switch (parent.family) {
          case IonFamily::kPrecursor:
          case IonFamily::kYIon: n = repeat_max; break;
          case IonFamily::kB:
          case IonFamily::kBPrime: n = sites(false, parent.number); break;
          case IonFamily::kY:
          case IonFamily::kYPrime: n = sites(true, parent.number); break;
          default: continue;
        }
        const int code = familyCode(parent.family) + glyco_code::kFurtherLoss;
        const bool non_negative = !g.formulas[parent.formula].hasNegative();
        for (int j = 1; j <= n; ++j) {
          // The flags of the loss taken once and twice are the row's, made at load.
          uint8_t flags = j == 1 ? loss.flags : loss.repeated_flags;
          if (j >= 3) {
            scratch.assign("-");
            appendNumber(scratch, j);
            scratch += loss.label;
            flags = nameFlags(scratch);
          }
          const uint32_t name = lossName(p, LossKind::kMod, row, key_index, static_cast<uint8_t>(j), flags);
          // A parent lacking the atoms of the loss makes no ion.
          const SumSign sign = lossSign(g.formulas[parent.formula], non_negative, loss, j, g.hydrogen);
          for (uint32_t k = 0; k < parent.ion_count; ++k) {
            const GlycoIon& pi = g.ions[parent.first_ion + k];
            if (sign.negativeWith(chargeH(pi.charge))) continue;
            ion(name, pi.mz + j * loss.mass / pi.charge, pi.charge, code);
          }
          keepIfMade(name);
          if (name < g.names.size()) precursorFlags(name);
        }
      }
    }
  }

  // Label losses of the precursor and the Y ions, again and again while any label is left.
  void labelLosses(uint8_t key_index) {
    const ModLossKey& key = chem.mod_losses[key_index];
    for (IonFamily family : {IonFamily::kPrecursor, IonFamily::kYIon}) {
      const int family_code = familyCode(family);
      for (uint8_t row = 0; row < key.rows.size(); ++row) {
        const LossRow& loss = key.rows[row];
        const uint8_t flags = loss.flags;
        const uint32_t parents = static_cast<uint32_t>(g.names.size());
        for (uint32_t first = 0; first < parents; ++first) {
          if (g.names[first].family != family || !inIonTable(g.names[first])) continue;
          uint32_t p = first;
          while (g.names[p].ion_count > 0) {
            const GlycoName parent = g.names[p];
            const bool derived = parent.loss == LossKind::kLabelGroup || has(stemText(parent), "-");
            const uint32_t name = lossName(p, LossKind::kLabelGroup, row, key_index, 1, flags);
            g.names[name].formula = addFormula(g.formulas[parent.formula] + loss.formula);
            const Composition& base = g.formulas[parent.formula];
            const SumSign sign = lossSign(base, !base.hasNegative(), loss, 1, g.hydrogen);
            for (uint32_t k = 0; k < parent.ion_count; ++k) {
              const GlycoIon pi = g.ions[parent.first_ion + k];
              const int z = pi.charge;
              if (sign.negativeWith(chargeH(z))) continue;
              const int code = !derived && z == 1 ? family_code
                               : derived && z > 1 ? family_code + glyco_code::kFurtherLoss
                                                  : family_code + glyco_code::kFirstLoss;
              ion(name, pi.mz + loss.mass / z, z, code);
            }
            if (g.names[name].ion_count == 0) {
              g.names.pop_back();
              g.formulas.pop_back();
              break;
            }
            precursorFlags(name);
            p = name;
          }
        }
      }
    }
  }

  int singleLossCode(IonFamily f) const {
    switch (f) {
      case IonFamily::kPrecursor: return glyco_code::kFirstLoss + glyco_code::kPrecursor;
      case IonFamily::kBPrime:
      case IonFamily::kYPrime: return glyco_code::kFirstLoss + glyco_code::kPrimed;
      case IonFamily::kYIon: return glyco_code::kFirstLoss + glyco_code::kY;
      case IonFamily::kB:
      case IonFamily::kY: return glyco_code::kFirstLoss + glyco_code::kBackbone;
      case IonFamily::kA: return glyco_code::kFirstLoss + glyco_code::kA;
      case IonFamily::kOxonium: return glyco_code::kFirstLoss + glyco_code::kOxonium;
      default: return glyco_code::kConditionalFragment;
    }
  }

  // Enters parent + loss at every charge of the parent at which it holds no negative count.
  template <class Code>
  uint32_t lossIons(uint32_t p, bool non_negative, LossKind kind, uint8_t row, const LossRow& loss,
                    uint8_t flags, Code&& code) {
    const GlycoName parent = g.names[p];
    const uint32_t name = lossName(p, kind, row, 0, 0, flags);
    const SumSign sign = lossSign(g.formulas[parent.formula], non_negative, loss, 1, g.hydrogen);
    // The new name's ions follow one another: entered in one run, counted once at its end.
    const uint32_t first = static_cast<uint32_t>(g.ions.size());
    for (uint32_t k = 0; k < parent.ion_count; ++k) {
      const GlycoIon pi = g.ions[parent.first_ion + k];
      if (sign.negativeWith(chargeH(pi.charge))) continue;
      GlycoIon& made = g.ions.emplace_back();
      made.mz = loss.mass / pi.charge + pi.mz;
      made.name = name;
      made.charge = pi.charge;
      made.slot = static_cast<uint8_t>(slotOf(code(pi.charge)));
      made.entry = static_cast<uint32_t>(g.ions.size() - 1);
    }
    const uint32_t made = static_cast<uint32_t>(g.ions.size()) - first;
    if (made == 0) {
      g.names.pop_back();
      return UINT32_MAX;
    }
    g.names[name].first_ion = first;
    g.names[name].ion_count = made;
    precursorFlags(name);
    return name;
  }

  // Water and ammonia losses of the ions in the table; parents of no other single loss. Glycan
  // parts lose only ammonia, and only those of one or two units; diagnostic and immonium ions
  // and names already holding a "+" or "-" lose nothing.
  void singleLosses() {
    const uint32_t parents = static_cast<uint32_t>(g.names.size());
    for (uint32_t p = 0; p < parents; ++p) {
      const GlycoName parent = g.names[p];
      if (parent.loss != LossKind::kNone || parent.ion_count == 0) continue;
      if (parent.family == IonFamily::kImmonium || parent.family == IonFamily::kDiagnostic) continue;
      if (stemText(parent).find_first_of("+-") != std::string_view::npos) continue;
      const bool glycan_part = parent.family == IonFamily::kOxonium;
      if (glycan_part && !g.parts[parent.part].small) continue;
      const int code = singleLossCode(parent.family);
      const bool non_negative = !g.formulas[parent.formula].hasNegative();
      for (uint8_t row = 0; row < chem.single_losses.size(); ++row) {
        const LossRow& loss = chem.single_losses[row];
        if (glycan_part && loss.label == "-H2O") continue;
        const uint32_t name = lossIons(p, non_negative, LossKind::kSingle, row, loss, gc.single_flags[row],
                                       [&](int) { return code; });
        if (name == UINT32_MAX) continue;
        if (row == gc.single_water) g.names[p].water_loss = static_cast<int32_t>(name);
        if (row == gc.single_ammonia) g.names[p].ammonia_loss = static_cast<int32_t>(name);
      }
    }
  }

  // Double losses, conditional on their parents' matches: not of single-loss ions, and of
  // glycan parts only water with ammonia.
  void doubleLosses() {
    // The rows made, and the one glycan parts take, found once for all parents.
    made_rows.clear();
    for (uint8_t row = 0; row < chem.double_losses.size(); ++row)
      if (gc.double_made[row]) made_rows.push_back(row);
    const uint32_t parents = static_cast<uint32_t>(g.names.size());
    for (uint32_t p = 0; p < parents; ++p) {
      const GlycoName parent = g.names[p];
      if (!inIonTable(parent) || parent.ion_count == 0) continue;
      if (parent.family == IonFamily::kImmonium || parent.family == IonFamily::kDiagnostic) continue;
      if (parent.flags & (kWaterText | kAmmoniaText | kTwoWaterText)) continue;
      const bool glycan_part = parent.family == IonFamily::kOxonium;
      if (glycan_part && (has(stemText(parent), "+H2O") || has(stemText(parent), "-"))) continue;
      const bool non_negative = !g.formulas[parent.formula].hasNegative();
      for (const uint8_t row : made_rows) {
        const LossRow& loss = chem.double_losses[row];
        if (glycan_part && loss.label != "-H2O-NH3") continue;
        lossIons(p, non_negative, LossKind::kDouble, row, loss, gc.double_flags[row],
                 [](int) { return glyco_code::kConditionalLoss; });
      }
    }
  }

};

}  // namespace

void GlycoIons::appendName(std::string& out, uint32_t id) const {
  const GlycoName& n = names[id];
  if (n.loss == LossKind::kNone) {
    out += text(n.text_at, n.text_size);
    return;
  }
  appendName(out, static_cast<uint32_t>(n.parent));
  appendLossText(out, *chemistry, n);
}

Composition GlycoIons::formula(uint32_t id, int z) const {
  const GlycoName& n = names[id];
  Composition c = formulas[n.formula];
  if (n.family != IonFamily::kImmonium && n.family != IonFamily::kDiagnostic && hydrogen >= 0)
    c.add(hydrogen, negative ? -z : z);
  // A label loss owns its composition: the precursor and the Y ions lose one label after another.
  if (n.loss != LossKind::kLabelGroup) addLossFormula(c, *chemistry, n);
  return c;
}

namespace {

uint64_t presentMask(const GlycoIons& g, const GlycoName& n) {
  const int hydrogen = g.hydrogen;
  uint64_t mask = g.formulas[n.formula].present_mask;
  if (n.family != IonFamily::kImmonium && n.family != IonFamily::kDiagnostic && hydrogen >= 0)
    mask |= uint64_t{1} << hydrogen;
  if (n.loss == LossKind::kNone || n.loss == LossKind::kLabelGroup) return mask;
  return mask | lossRow(*g.chemistry, n)->formula.present_mask;
}

}  // namespace

// The run is searched because charges can be missing from it: with ions at charges 1 and 3, charge
// 2 gives -1, and charge 3 is the second entry.
int64_t GlycoIons::ionAt(uint32_t name, int z) const {
  const GlycoName& n = names[name];
  for (uint32_t k = 0; k < n.ion_count; ++k)
    if (ions[n.first_ion + k].charge == z) return n.first_ion + k;
  return -1;
}

void buildGlycoIons(SpectrumRecord& r, const AnnotatorContext& ctx, GlycoIons& g) {
  g.names.clear();
  g.ions.clear();
  g.formulas.clear();
  g.texts.clear();
  g.chemistry = &ctx.tables().chemistry;
  g.glyco = &ctx.tables().glyco_chemistry;
  g.abs_charge = r.abs_charge;
  g.negative = r.charge_sign == '-';
  g.hydrogen = ctx.tables().hydrogen_symbol;
  Builder b(r, ctx.tables(), g);
  b.residues(g.residue, g.residue_mass);
  b.backbone();
  b.precursor(g.residue);
  b.immonium();
  b.glycanParts();
  b.oxonium();
  b.yIons();
  b.primed(true);
  b.primed(false);
  if (ctx.tolerance.ppm) b.modLosses();
  b.singleLosses();
  b.doubleLosses();
  for (GlycoName& n : g.names) n.mask = presentMask(g, n);
}

void orderWalk(GlycoIons& g, const std::vector<uint8_t>* keep) {
  std::vector<GlycoIon>& walk = g.walk;
  // The ions by slot (a counting sort), then each slot in ascending m/z and name.
  // Few ions pass the filter: they are gathered once, so the second pass reads only them.
  g.slot_begin.fill(0);
  const std::vector<GlycoIon>* chosen = &g.ions;
  if (keep) {
    g.kept.clear();
    for (const GlycoIon& ion : g.ions)
      if ((*keep)[ion.entry]) g.kept.push_back(ion);
    chosen = &g.kept;
  }
  for (const GlycoIon& ion : *chosen) ++g.slot_begin[static_cast<size_t>(ion.slot) + 1];
  for (size_t k = 1; k < g.slot_begin.size(); ++k) g.slot_begin[k] += g.slot_begin[k - 1];
  walk.resize(g.slot_begin.back());
  std::array<uint32_t, glyco_code::kSlots + 1> next = g.slot_begin;
  for (const GlycoIon& ion : *chosen) walk[next[ion.slot]++] = ion;
  std::string& a = g.name_scratch[0];
  std::string& b = g.name_scratch[1];
  auto compare_names = [&](uint32_t x, uint32_t y) {
    if (x == y) return 0;
    a.clear();
    b.clear();
    g.appendName(a, x);
    g.appendName(b, y);
    return a.compare(b);
  };
  // Each slot in walking order, the slots kept one after the other.
  auto kept = walk.begin();
  for (int slot = 0; slot < glyco_code::kSlots; ++slot) {
    const auto begin = walk.begin() + g.slot_begin[static_cast<size_t>(slot)];
    const auto end = sortWalk(
        begin, walk.begin() + g.slot_begin[static_cast<size_t>(slot) + 1], [](const GlycoIon& x) { return x.mz; },
        [](const GlycoIon& x) { return x.entry; },
        [&](const GlycoIon& x, const GlycoIon& y) { return compare_names(x.name, y.name); });
    kept = kept == begin ? end : std::move(begin, end, kept);
  }
  walk.erase(kept, walk.end());
  g.slot_begin.fill(0);
  for (const GlycoIon& ion : walk) ++g.slot_begin[static_cast<size_t>(ion.slot) + 1];
  for (size_t s = 1; s < g.slot_begin.size(); ++s) g.slot_begin[s] += g.slot_begin[s - 1];
}

int countGlycanUnits(std::string_view composition) {
  // The unit codes F, G, H, Na, P, Po, S, Sg, So, each counted at its first place in the text, by
  // the number after it (1 without one); the count is textual, so "S" also matches inside "Sg".
  // One pass finds every code's first place.
  enum { kF, kG, kH, kNa, kP, kPo, kS, kSg, kSo, kCodes };
  static constexpr size_t kLength[kCodes] = {1, 1, 1, 2, 1, 2, 1, 2, 2};
  size_t first[kCodes];
  std::fill(std::begin(first), std::end(first), std::string_view::npos);
  auto mark = [&](int code, size_t at) {
    if (first[code] == std::string_view::npos) first[code] = at;
  };
  for (size_t i = 0; i < composition.size(); ++i) {
    const char next = i + 1 < composition.size() ? composition[i + 1] : '\0';
    switch (composition[i]) {
      case 'F': mark(kF, i); break;
      case 'G': mark(kG, i); break;
      case 'H': mark(kH, i); break;
      case 'N': if (next == 'a') mark(kNa, i); break;
      case 'P':
        mark(kP, i);
        if (next == 'o') mark(kPo, i);
        break;
      case 'S':
        mark(kS, i);
        if (next == 'g') mark(kSg, i);
        if (next == 'o') mark(kSo, i);
        break;
      default: break;
    }
  }
  int total = 0;
  for (int code = 0; code < kCodes; ++code) {
    if (first[code] == std::string_view::npos) continue;
    const int n = leadingCount(composition.substr(first[code] + kLength[code]));
    total += n == 0 ? 1 : n;
  }
  return total;
}

bool passesNGlycanCore(std::string_view composition) {
  const size_t g = composition.find('G');
  if (g == std::string_view::npos) return true;
  const int n = leadingCount(composition.substr(g + 1));
  // A missing number stands for one. "GH" therefore fails, "G2H" passes, "G" and "GF" are let
  // through by name, and "H3" has passed above because it holds no G.
  return !((n == 0 || n == 1) && composition != "G" && composition != "GF");
}

}  // namespace velmora
