#include "ions/observed_register.h"

#include "ions/ion_entry.h"
#include "library/spectrum_record.h"
#include "shell/numbers.h"

namespace velmora {

namespace {

bool has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// The three tables of one fragment series: the ion itself, its water loss, its ammonia loss.
struct SeriesTables {
  Series own, water, ammonia;
  bool c_terminal;  // y and y' fragments count their residues from the C-terminus
};

// The series of a b, a or y name (primed or not) and the number of letters before its
// fragment number; false for other names.
bool seriesOf(const std::string& name, SeriesTables& tables, size_t& letters) {
  if (name.empty()) return false;
  const bool primed = name.size() > 1 && name[1] == '\'';
  letters = primed ? 2 : 1;
  switch (name[0]) {
    case 'b':
      tables = primed ? SeriesTables{Series::kBp, Series::kBpH2O, Series::kBpNH3, false}
                      : SeriesTables{Series::kB, Series::kBH2O, Series::kBNH3, false};
      return true;
    case 'a':
      tables = primed ? SeriesTables{Series::kAp, Series::kApH2O, Series::kApNH3, false}
                      : SeriesTables{Series::kA, Series::kAH2O, Series::kANH3, false};
      return true;
    case 'y':
      tables = primed ? SeriesTables{Series::kYp, Series::kYpH2O, Series::kYpNH3, true}
                      : SeriesTables{Series::kY, Series::kYH2O, Series::kYNH3, true};
      return true;
    default:
      return false;
  }
}

int fragmentNumber(const std::string& name, size_t letters) {
  return static_cast<int>(leadingInt(std::string_view(name).substr(letters)));
}

bool isSerThr(char c) { return c == 'S' || c == 'T'; }

// Serine and threonine readily lose a second water: at the fragment's first residue or at
// the peptide's C-terminus for y fragments, at the N-terminus or the fragment's last residue
// for b and a fragments.
bool serThrCondition(const SpectrumRecord& r, bool c_terminal, int n) {
  auto residue = [&](int i) {
    return i >= 1 && i <= r.length ? r.sequence[static_cast<size_t>(i - 1)] : '\0';
  };
  if (c_terminal) return isSerThr(residue(r.length - n + 1)) || isSerThr(residue(r.length));
  return isSerThr(residue(1)) || isSerThr(residue(n));
}

bool seen(const SpectrumRecord& r, const std::string& name) {
  return r.observed_names.count(name) != 0;
}

std::string cutAt(const std::string& name, const char* what) {
  return name.substr(0, name.find(what));
}

// Losses of Y and oxonium ions need the ion they come from.
bool acceptGlycanLoss(const SpectrumRecord& r, const std::string& name) {
  const bool water = has(name, "-H2O"), ammonia = has(name, "-NH3");
  if (water && ammonia) {
    const std::string base = cutAt(cutAt(name, "-H2O"), "-NH3");
    return seen(r, base + "-NH3") || seen(r, base + "-H2O");
  }
  if (has(name, "-2H2O")) {
    if (name == "{G}-2H2O") return seen(r, "{G}");
    return seen(r, cutAt(name, "-2H2O") + "-H2O");
  }
  if (water) return name == "{S}-H2O" || seen(r, cutAt(name, "-H2O"));
  if (ammonia) return seen(r, cutAt(name, "-NH3"));
  return true;
}

}  // namespace

void resetObservedIons(SpectrumRecord& r) {
  r.precursor_water_loss_seen = 0;
  r.precursor_ammonia_loss_seen = 0;
  r.observed_flags.reset(r.abs_charge, r.length);
  r.nterm_seen.clear();
  r.cterm_seen.clear();
}

void recordObservedIon(SpectrumRecord& r, AnnotatorContext& ctx, int code) {
  const std::string& name = r.current_ion_name;
  if (name.empty()) return;
  const int z = r.current_ion_charge;
  if (name[0] == 'Y' || name[0] == '{') {
    r.observed_names[name] = 1;
    return;
  }
  if (name[0] == 'p') {
    if (has(name, "p-H2O"))
      r.precursor_water_loss_seen = 1;
    else if (has(name, "p-NH3"))
      r.precursor_ammonia_loss_seen = 1;
    return;
  }
  SeriesTables tables;
  size_t letters = 0;
  if (!seriesOf(name, tables, letters)) return;
  const bool primed = letters == 2;
  const char* family = name[0] == 'a' ? (primed ? "a'" : "a") : (primed ? "y'b'" : "yb");
  const int n = fragmentNumber(name, letters);
  if (code == codeOf(ctx, family))
    r.observed_flags.set(tables.own, z, n, tables.own == Series::kY ? r.observed_intensity : 1);
  else if (has(name, "-H2O"))
    r.observed_flags.set(tables.water, z, n, 1);
  else if (has(name, "-NH3"))
    r.observed_flags.set(tables.ammonia, z, n, 1);
}

bool acceptConditionalIon(SpectrumRecord& r, const std::string& name, int charge) {
  if (name.empty()) return true;
  if (name[0] == 'Y' || name[0] == '{') return acceptGlycanLoss(r, name);
  const bool water = has(name, "-H2O"), ammonia = has(name, "-NH3");
  if (name[0] == 'p') {
    if (water && ammonia) return r.precursor_water_loss_seen || r.precursor_ammonia_loss_seen;
    if (has(name, "-2H2O")) return r.precursor_water_loss_seen != 0;
    return true;
  }
  SeriesTables tables;
  size_t letters = 0;
  if (!seriesOf(name, tables, letters)) return true;
  const int n = fragmentNumber(name, letters);
  auto& flags = r.observed_flags;
  if (water && ammonia)
    return flags.get(tables.water, charge, n) != 0 || flags.get(tables.ammonia, charge, n) != 0;
  if (!water && !ammonia) {
    if (!has(name, "-2H2O")) return true;
    return flags.get(tables.water, charge, n) != 0 && serThrCondition(r, tables.c_terminal, n);
  }
  // One water or one ammonia loss (or water with CO): the ion itself must have been seen.
  return flags.get(tables.own, charge, n) != 0;
}

}  // namespace velmora
