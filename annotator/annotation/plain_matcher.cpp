#include "annotation/plain_matcher.h"

#include <string>

#include "annotation/peak_match.h"
#include "ions/ion_entry.h"
#include "shell/numbers.h"

namespace velmora {

namespace {

bool has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// Fragment number: the leading digits after the series letter.
int fragmentNumber(const std::string& name) {
  return static_cast<int>(leadingInt(std::string_view(name).substr(1)));
}

bool isSerThr(char c) { return c == 'S' || c == 'T'; }

// Charge part: "p" ions carry it only when their charge differs from the record's (first
// phase), every other ion only when its charge is neither 1 nor -1.
std::string chargePart(const std::string& name, int z, int record_charge, bool precursor_rule) {
  const bool show = precursor_rule && !name.empty() && name[0] == 'p' ? z != record_charge
                                                                       : z != 1 && z != -1;
  return show ? "^" + std::to_string(z) : std::string();
}

void label(SpectrumRecord& r, const AnnotatorContext& ctx, int pos, const TheoIon& ion, double d,
           bool precursor_rule) {
  std::string& annotation = r.peaks[static_cast<size_t>(pos)].peak_annotation;
  annotation += ',';
  annotation += ion.name;
  annotation += chargePart(ion.name, ion.charge, r.charge, precursor_rule);
  annotation += deviationText(ctx, d);
}

void updateFlags(SpectrumRecord& r, const TheoIon& ion, int code, int pos) {
  const std::string& n = ion.name;
  const int z = ion.charge;
  auto& flags = r.observed_flags;
  if (has(n, "p-H2O")) {
    r.precursor_water_loss_seen = 1;
  } else if (has(n, "p-NH3")) {
    r.precursor_ammonia_loss_seen = 1;
  } else if (n[0] == 'b') {
    const int k = fragmentNumber(n);
    if (code == plain_code::kB)
      flags.set(Series::kB, z, k, 1);
    else if (has(n, "-H2O"))
      flags.set(Series::kBH2O, z, k, 1);
    else if (has(n, "-NH3"))
      flags.set(Series::kBNH3, z, k, 1);
  } else if (n[0] == 'y') {
    const int k = fragmentNumber(n);
    if (code == plain_code::kY)
      flags.set(Series::kY, z, k, r.peaks[static_cast<size_t>(pos)].peak_intensity);
    else if (has(n, "-H2O"))
      flags.set(Series::kYH2O, z, k, 1);
    else if (has(n, "-NH3"))
      flags.set(Series::kYNH3, z, k, 1);
  }
}

// Whether a double-loss ion may be matched, by what was matched before it.
bool acceptDoubleLoss(SpectrumRecord& r, const TheoIon& ion) {
  const std::string& n = ion.name;
  const int z = ion.charge;
  auto& f = r.observed_flags;
  const int length = r.length;
  if (n[0] == 'p') {
    if (has(n, "-2NH3")) return r.precursor_ammonia_loss_seen == 1;
    if (has(n, "-H2O-NH3"))
      return r.precursor_ammonia_loss_seen == 1 || r.precursor_water_loss_seen == 1;
    if (has(n, "-2H2O")) return r.precursor_water_loss_seen == 1;
    return false;
  }
  const int k = fragmentNumber(n);
  auto residue = [&](int i) { return i >= 1 && i <= length ? r.sequence[static_cast<size_t>(i - 1)] : '\0'; };
  if (n[0] == 'y') {
    if (has(n, "-2NH3")) return f.get(Series::kYNH3, z, k) == 1;
    if (has(n, "-H2O-NH3"))
      return f.get(Series::kYNH3, z, k) == 1 || f.get(Series::kYH2O, z, k) == 1;
    if (has(n, "-2H2O"))
      return f.get(Series::kYH2O, z, k) == 1 &&
             (isSerThr(residue(length - k + 1)) || isSerThr(residue(length)));
    if (has(n, "-H2O+CO")) return f.get(Series::kY, z, k) != 0;
    return false;
  }
  if (n[0] == 'b') {
    if (has(n, "-2NH3")) return f.get(Series::kBNH3, z, k) == 1;
    if (has(n, "-H2O-NH3"))
      return f.get(Series::kBNH3, z, k) == 1 || f.get(Series::kBH2O, z, k) == 1;
    if (has(n, "-2H2O"))
      return f.get(Series::kBH2O, z, k) == 1 && (isSerThr(residue(1)) || isSerThr(residue(k)));
    return false;
  }
  return false;
}

}  // namespace

int matchPlainIons(SpectrumRecord& r, AnnotatorContext& ctx) {
  const std::vector<int> by_mz = sortPeaksByMz(r);
  // Phase 1: precursor, y, b, immonium and single-loss ions.
  for (int code = plain_code::kPrecursor; code <= plain_code::kSingleLoss; ++code) {
    for (const TheoIon& ion : r.theo_ions.ions(code)) {
      forEachMatchingPeak(r, by_mz, ctx, ion.mz, [&](int pos, double d) {
        label(r, ctx, pos, ion, d, true);
        updateFlags(r, ion, code, pos);
      });
    }
  }
  // Phase 2: an a ion needs its b ion, or a water or ammonia loss of it, at the same charge.
  for (const TheoIon& ion : r.theo_ions.ions(plain_code::kA)) {
    const int k = fragmentNumber(ion.name);
    auto& f = r.observed_flags;
    if (!f.get(Series::kB, ion.charge, k) && !f.get(Series::kBH2O, ion.charge, k) &&
        !f.get(Series::kBNH3, ion.charge, k))
      continue;
    forEachMatchingPeak(r, by_mz, ctx, ion.mz,
                        [&](int pos, double d) { label(r, ctx, pos, ion, d, false); });
  }
  // Phase 3: double losses, each under the rule of its loss.
  for (const TheoIon& ion : r.theo_ions.ions(plain_code::kDoubleLoss)) {
    if (!acceptDoubleLoss(r, ion)) continue;
    forEachMatchingPeak(r, by_mz, ctx, ion.mz,
                        [&](int pos, double d) { label(r, ctx, pos, ion, d, false); });
  }
  return 1;
}

}  // namespace velmora
