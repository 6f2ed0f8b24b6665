// Water and ammonia losses of glycopeptide ions. Single losses are staged and merged into the
// ion tables once all are made, so that they become parents of the double losses but never of
// another single loss; double losses are conditional ions, matched only after their parents.

#include "ions/glyco_loss_ions.h"

#include <map>
#include <string>
#include <vector>

#include "ions/glycan_fragments.h"
#include "ions/ion_entry.h"
#include "ions/neutral_loss_ions.h"

namespace velmora {

namespace {

bool has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// Glycan parts of three or more units are too large to shed water as a whole.
bool largeGlycanPart(const std::string& name) {
  const size_t close = name.find('}');
  return countGlycanUnits(close == std::string::npos ? name : name.substr(0, close + 1)) >= 3;
}

// The six diagnostic ions named by their formulas (all beginning with carbon) lose nothing.
bool diagnosticIon(const AnnotatorContext& ctx, const std::string& name) {
  return name[0] == 'C' && ctx.glyco_formula_set.count(name) != 0;
}

bool skipsSingleLoss(const AnnotatorContext& ctx, const std::string& parent,
                     const std::string& label) {
  if (parent.empty() || parent[0] == 'I') return true;
  const bool glycan_part = parent[0] == '{';
  if (glycan_part && label == "-H2O") return true;
  if (diagnosticIon(ctx, parent)) return true;
  if (parent.find_first_of("+-") != std::string::npos) return true;
  return glycan_part && largeGlycanPart(parent);
}

bool skipsDoubleLoss(const AnnotatorContext& ctx, const std::string& parent,
                     const std::string& label) {
  if (parent.empty() || parent[0] == 'I') return true;
  if (parent[0] == '{' && label != "-H2O-NH3") return true;
  if (has(parent, "-H2O") || has(parent, "-2H2O") || has(parent, "-NH3")) return true;
  if (parent[0] == '{' && (has(parent, "+H2O") || has(parent, "-"))) return true;
  return diagnosticIon(ctx, parent);
}

// Family codes of single-loss ions, by the beginning of their names.
struct SingleLossCodes {
  int precursor, primed, y_ion, backbone, a_ion, oxonium, other;

  explicit SingleLossCodes(const AnnotatorContext& ctx)
      : precursor(codeOf(ctx, "p") + 10),
        primed(codeOf(ctx, "y'b'") + 10),
        y_ion(codeOf(ctx, "Y") + 10),
        backbone(codeOf(ctx, "yb") + 10),
        a_ion(codeOf(ctx, "a") + 10),
        oxonium(codeOf(ctx, "Oxo") + 10),
        other(codeOf(ctx, "condition_frag")) {}

  int of(const std::string& name) const {
    const char first = name[0];
    const bool primed_name = name.size() > 1 && name[1] == '\'';
    if (first == 'p') return precursor;
    if ((first == 'b' || first == 'y') && primed_name) return primed;
    if (first == 'Y') return y_ion;
    if (first == 'b' || first == 'y') return backbone;
    if (first == 'a') return a_ion;
    if (first == '{') return oxonium;
    return other;
  }
};

struct Loss {
  const std::string* label;
  const Composition* formula;
  double mass;
};

std::vector<Loss> lossesOf(AnnotatorContext& ctx, const std::map<std::string, std::string>& table,
                           bool glyco_double) {
  std::vector<Loss> out;
  for (const auto& [formula, label] : table) {
    if (glyco_double && label == "-2NH3") continue;  // not made for glycopeptides
    const Composition& loss = compositionOf(ctx, formula);
    out.push_back({&label, &loss, compositionMass(loss, ctx.symbols)});
  }
  return out;
}

// Every loss of the table for every parent the skip rule leaves; the ions go to the loss table
// and to `sink` (name, charge, ion).
template <class Skip, class Sink>
void addLosses(SpectrumRecord& r, const std::vector<Loss>& losses, Skip&& skip, Sink&& sink) {
  IonEntry ion;
  std::string name;
  for (const auto& [parent, charges] : r.ion_formula_table) {
    for (const Loss& loss : losses) {
      if (skip(parent, *loss.label)) continue;
      name.assign(parent);
      name += *loss.label;
      ChargeMap<IonEntry>* entries = nullptr;
      for (const auto& [z, entry] : charges) {
        if (!combineLoss(entry, *loss.formula, loss.mass, z, ion)) continue;
        if (!entries) entries = &r.loss_ion_formula_table[name];
        (*entries)[z] = ion;
        sink(name, z, ion);
      }
    }
  }
}

void stageSingleLosses(SpectrumRecord& r, AnnotatorContext& ctx) {
  const SingleLossCodes codes(ctx);
  const std::vector<Loss> losses = lossesOf(ctx, ctx.single_loss_labels, false);
  addLosses(
      r, losses,
      [&](const std::string& parent, const std::string& label) {
        return skipsSingleLoss(ctx, parent, label);
      },
      [&](const std::string& name, int z, const IonEntry& ion) {
        r.staged_ion_formulas[name][z] = ion;
        r.staged_theo_ions.add(codes.of(name), ion.mz, name, z);
      });
}

// The staged single losses join the ion tables, and the staging tables are emptied.
void mergeStagedIons(SpectrumRecord& r) {
  for (auto& [code, family] : r.staged_theo_ions.families)
    for (TheoIon& ion : family.ions) r.theo_ions.add(code, ion.mz, std::move(ion.name), ion.charge);
  r.staged_theo_ions.families.clear();
  for (auto& [name, charges] : r.staged_ion_formulas) {
    auto [it, added] = r.ion_formula_table.try_emplace(name, std::move(charges));
    if (!added)
      for (auto& [z, entry] : charges) it->second[z] = entry;
  }
  r.staged_ion_formulas.clear();
}

void addDoubleLosses(SpectrumRecord& r, AnnotatorContext& ctx) {
  const int code = codeOf(ctx, "condition_loss");
  const std::vector<Loss> losses = lossesOf(ctx, ctx.double_loss_labels, true);
  addLosses(
      r, losses,
      [&](const std::string& parent, const std::string& label) {
        return skipsDoubleLoss(ctx, parent, label);
      },
      [&](const std::string& name, int z, const IonEntry& ion) {
        r.theo_ions.add(code, ion.mz, name, z);
      });
}

}  // namespace

int addGlycoNeutralLossIons(SpectrumRecord& r, AnnotatorContext& ctx) {
  stageSingleLosses(r, ctx);
  mergeStagedIons(r);
  addDoubleLosses(r, ctx);
  return 1;
}

}  // namespace velmora
