#include "annotation/plain_matcher.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

// A peak within tolerance of an ion: the ion's position among the code's entered ions.
struct Match {
  uint32_t ion;
  int pos;
  double d;
};

// Collects the matches of the accepted ions of one code and returns them in walking order:
// ascending m/z, then name, each ion's peaks in peak order. Of an ion entered twice (same m/z
// and name) only the entry written last counts, as in the walk of the theoretical ions.
template <class Accept>
std::vector<Match> matchesOf(const AnnotatorContext& ctx, const MzOrder& by_mz,
                             const std::vector<TheoIon>& ions, Accept&& accept) {
  std::vector<Match> matches;
  for (uint32_t i = 0; i < ions.size(); ++i)
    forEachMatchingPeak(by_mz, ctx, ions[i].mz,
                        [&](int pos, double d) { matches.push_back({i, pos, d}); });
  std::stable_sort(matches.begin(), matches.end(), [&](const Match& a, const Match& b) {
    const TheoIon& x = ions[a.ion];
    const TheoIon& y = ions[b.ion];
    if (x.mz != y.mz) return x.mz < y.mz;
    if (const int c = x.name.compare(y.name); c != 0) return c < 0;
    return a.ion < b.ion;
  });
  std::vector<Match> walk;
  walk.reserve(matches.size());
  for (size_t i = 0; i < matches.size();) {
    size_t j = i;
    const TheoIon& ion = ions[matches[i].ion];
    while (j < matches.size() && ions[matches[j].ion].mz == ion.mz &&
           ions[matches[j].ion].name == ion.name)
      ++j;
    const uint32_t last = matches[j - 1].ion;
    if (accept(ions[last]))
      for (size_t k = i; k < j; ++k)
        if (matches[k].ion == last) walk.push_back(matches[k]);
    i = j;
  }
  return walk;
}

}  // namespace

int matchPlainIons(SpectrumRecord& r, AnnotatorContext& ctx) {
  const MzOrder by_mz = peakMzOrder(r);
  auto all = [](const TheoIon&) { return true; };
  // Phase 1: precursor, y, b, immonium and single-loss ions.
  for (int code = plain_code::kPrecursor; code <= plain_code::kSingleLoss; ++code) {
    const std::vector<TheoIon>& ions = r.theo_ions.entered(code);
    for (const Match& m : matchesOf(ctx, by_mz, ions, all)) {
      label(r, ctx, m.pos, ions[m.ion], m.d, true);
      updateFlags(r, ions[m.ion], code, m.pos);
    }
  }
  // Phase 2: an a ion needs its b ion, or a water or ammonia loss of it, at the same charge.
  auto b_seen = [&](const TheoIon& ion) {
    const int k = fragmentNumber(ion.name);
    auto& f = r.observed_flags;
    return f.get(Series::kB, ion.charge, k) || f.get(Series::kBH2O, ion.charge, k) ||
           f.get(Series::kBNH3, ion.charge, k);
  };
  const std::vector<TheoIon>& a_ions = r.theo_ions.entered(plain_code::kA);
  for (const Match& m : matchesOf(ctx, by_mz, a_ions, b_seen))
    label(r, ctx, m.pos, a_ions[m.ion], m.d, false);
  // Phase 3: double losses, each under the rule of its loss.
  auto accepted = [&](const TheoIon& ion) { return acceptDoubleLoss(r, ion); };
  const std::vector<TheoIon>& doubles = r.theo_ions.entered(plain_code::kDoubleLoss);
  for (const Match& m : matchesOf(ctx, by_mz, doubles, accepted))
    label(r, ctx, m.pos, doubles[m.ion], m.d, false);
  return 1;
}

}  // namespace velmora
