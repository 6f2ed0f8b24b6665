// The glycopeptide matcher, one ion-type code at a time. For every ion it collects candidate
// peaks, asks a multiply charged ion for an isotope peak as confirmation (a single peak at the
// m/z of a charge 2 ion is too often something else), then keeps one peak per label: the one
// with the smallest error in ppm mode, the best-spaced isotope group in Da mode.

#include "annotation/family_matcher.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "annotation/isotope_labels.h"
#include "annotation/isotope_search.h"
#include "annotation/peak_match.h"
#include "ions/ion_entry.h"
#include "ions/observed_register.h"
#include "shell/numbers.h"

namespace velmora {

namespace {

// Peaks by m/z once per record, whether the file already lists them in ascending m/z, and
// the bounds of isotope positions.
void preparePeakOrder(SpectrumRecord& r, const AnnotatorContext& ctx) {
  if (r.peak_order_ready) return;
  prepareIsotopeBound(r, ctx);
  r.peaks_by_mz = sortPeaksByMz(r);
  r.peaks_ascending = 1;
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    const double mz = r.peaks[i].peak_mz;
    if (std::isnan(mz) || (i > 0 && mz < r.peaks[i - 1].peak_mz)) {
      r.peaks_ascending = 0;
      break;
    }
  }
  r.peak_order_ready = 1;
}

// Positions of the peaks within tolerance of m/z T with their deviations, in peak order.
void matchingPeaks(const SpectrumRecord& r, const AnnotatorContext& ctx, double t,
                   std::vector<std::pair<int, double>>& out) {
  out.clear();
  if (!(std::fabs(ctx.tolerance) < 1e300) || std::isnan(t)) return;
  // A generous window around T; the exact test decides.
  double half = ctx.use_ppm ? std::fabs(t) * ctx.tolerance / ctx.ppm_scale : ctx.tolerance;
  half = std::fabs(half) * 1.000001 + 1e-9;
  const std::vector<int>& by_mz = r.peaks_by_mz;
  auto it = std::lower_bound(by_mz.begin(), by_mz.end(), t - half, [&](int pos, double value) {
    return r.peaks[static_cast<size_t>(pos)].peak_mz < value;
  });
  for (; it != by_mz.end(); ++it) {
    const double mz = r.peaks[static_cast<size_t>(*it)].peak_mz;
    if (mz > t + half) break;
    const double d = deviation(ctx, mz, t);
    if (withinTolerance(ctx, d)) out.emplace_back(*it, d);
  }
  std::sort(out.begin(), out.end());
}

const Composition* formulaIn(const IonTable& table, const std::string& name, int z) {
  auto by_name = table.find(name);
  if (by_name == table.end()) return nullptr;
  auto by_charge = by_name->second.find(z);
  return by_charge == by_name->second.end() ? nullptr : &by_charge->second.formula;
}

// The formula of the ion being matched. Double losses and modification losses are entered only
// among the loss ions: without their formula a multiply charged one could never be confirmed
// by its isotope peaks, so they are looked up there when the ion table lacks them.
void loadFormula(SpectrumRecord& r, const std::string& name, int z) {
  const Composition* f = formulaIn(r.ion_formula_table, name, z);
  if (!f) f = formulaIn(r.loss_ion_formula_table, name, z);
  r.formula_buffer = f ? *f : Composition{};
}

void startIon(SpectrumRecord& r, const TheoIon& ion) {
  resetCandidates(r);
  r.current_ion_name = ion.name;
  r.current_ion_charge = ion.charge;
  r.isotope_spacing = 1.0 / ion.charge;
}

Peak& peakAt(SpectrumRecord& r, int index) {
  return r.peaks[static_cast<size_t>(index - r.first_peak_index)];
}

void noteObserved(SpectrumRecord& r, int index) {
  auto intensity = r.candidate_intensity.find(index);
  if (intensity != r.candidate_intensity.end() && intensity->second > r.intensity_floor) {
    r.ion_observed = 1;
    r.observed_intensity = intensity->second;
  }
}

void commitPpm(SpectrumRecord& r) {
  // Candidates sharing a label (ion, charge and isotope part) compete: the smallest error
  // wins, the lowest peak at equal error.
  struct Competitor {
    int index;
    double error;
  };
  std::map<std::string, std::vector<Competitor>> by_key;
  for (const auto& [index, text] : r.candidate_labels) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) continue;
    const double error = std::fabs(leadingDouble(std::string_view(text).substr(slash + 1)));
    by_key[text.substr(0, slash)].push_back({index, error});
  }
  for (const auto& [key, competitors] : by_key) {
    (void)key;
    if (competitors.size() < 2) continue;
    int winner = -1;
    double best = 1000.0;
    for (const Competitor& c : competitors)
      if (c.error < best) {
        best = c.error;
        winner = c.index;
      }
    for (const Competitor& c : competitors)
      if (c.index != winner) r.candidate_labels.erase(c.index);
  }
  for (auto& [index, text] : r.candidate_labels) {
    // A peak proposed twice keeps only its first label.
    if (text.find("ppm,") != std::string::npos) text.resize(text.find("ppm") + 3);
    peakAt(r, index).peak_annotation += text;
    noteObserved(r, index);
  }
}

void commitDa(SpectrumRecord& r) {
  const int key = chooseIsotopeGroup(r);
  auto labels = r.candidate_group_labels.find(key);
  if (labels == r.candidate_group_labels.end()) return;
  for (const auto& [index, label] : labels->second) {
    if (!r.kept_peaks.count(index)) continue;
    std::string& annotation = peakAt(r, index).peak_annotation;
    annotation += ',';
    annotation += label;
    noteObserved(r, index);
  }
}

double candidateMz(const SpectrumRecord& r, int index) {
  auto it = r.candidate_mz.find(index);
  return it == r.candidate_mz.end() ? 0.0 : it->second;
}

void commitAndRecord(SpectrumRecord& r, AnnotatorContext& ctx, int code) {
  commitCandidates(r, ctx);
  if (r.ion_observed) recordObservedIon(r, ctx, code);
}

}  // namespace

void resetCandidates(SpectrumRecord& r) {
  r.candidate_labels.clear();
  r.candidate_mz.clear();
  r.candidate_intensity.clear();
  r.candidate_groups.clear();
  r.candidate_group_labels.clear();
  r.kept_peaks.clear();
  r.candidate_count = 0;
  r.monoisotopic_found = 0;
  r.ion_observed = 0;
  r.observed_intensity = 0;
}

void commitCandidates(SpectrumRecord& r, AnnotatorContext& ctx) {
  if (ctx.use_ppm)
    commitPpm(r);
  else
    commitDa(r);
}

int chooseIsotopeGroup(SpectrumRecord& r) {
  const auto& groups = r.candidate_groups;
  if (groups.empty()) return r.group_key;
  const bool mono = r.monoisotopic_found != 0;
  const double spacing = r.isotope_spacing;

  // Without a monoisotopic match the first isotope peak found is the reference.
  int reference_peak = -1;
  {
    const auto& first_group = groups.begin()->second;
    if (!first_group.empty() && !first_group.begin()->second.empty())
      reference_peak = first_group.begin()->second.begin()->first;
  }

  // Score of a group: how far its isotope peaks lie from the spacing 1/z, on average.
  int chosen = -1;
  double best = 200.0;
  for (const auto& [key, by_isotope] : groups) {
    const double reference = mono ? candidateMz(r, key) : candidateMz(r, reference_peak);
    double sum = 0.0;
    int contributions = 0;
    for (const auto& [i, peaks] : by_isotope)
      for (const auto& [index, intensity] : peaks) {
        (void)intensity;
        if (mono ? (i == 0 && index == key) : index == reference_peak) continue;
        sum += std::fabs(std::fabs(candidateMz(r, index) - reference) - i * spacing);
        ++contributions;
      }
    if (contributions == 0) continue;
    const double score = sum / contributions;
    if (score < best) {
      best = score;
      chosen = key;
    }
  }
  if (chosen < 0) chosen = mono ? groups.rbegin()->first : reference_peak;

  auto group = groups.find(chosen);
  if (group == groups.end()) return chosen;  // nothing to commit
  const double reference = mono ? candidateMz(r, chosen) : 0.0;
  // One peak per isotope number: the one whose distance from the reference is closest to
  // that isotope's spacing.
  for (const auto& [i, peaks] : group->second) {
    int keep = -1;
    double closest = 100.0;
    for (const auto& [index, intensity] : peaks) {
      (void)intensity;
      const double distance = mono && i >= 1 ? candidateMz(r, index) - reference : 0.0;
      const double off = std::fabs(distance - i * spacing);
      if (off < closest) {
        closest = off;
        keep = index;
      }
    }
    for (const auto& [index, intensity] : peaks) {
      (void)intensity;
      if (index != keep) r.candidate_mz.erase(index);
    }
  }
  for (const auto& [i, peaks] : group->second) {
    (void)i;
    for (const auto& [index, intensity] : peaks) {
      (void)intensity;
      if (r.candidate_mz.count(index)) r.kept_peaks[index] = 1;
    }
  }
  return chosen;
}

int matchIonFamily(SpectrumRecord& r, AnnotatorContext& ctx, int code) {
  const std::vector<TheoIon>& ions = r.theo_ions.ions(code);
  if (ions.empty()) return 1;
  preparePeakOrder(r, ctx);
  const bool da = !ctx.use_ppm;
  const int a_code = codeOf(ctx, "a");
  std::string label;
  std::vector<std::pair<int, double>> matches;
  for (const TheoIon& ion : ions) {
    const std::string& name = ion.name;
    const int z = ion.charge;
    if (name.empty() || !acceptConditionalIon(r, name, z)) continue;
    startIon(r, ion);
    // In Da mode the window is too wide to tell a multiply charged fragment by its isotopes;
    // only the precursor and Y ions, which are large, are matched at higher charges.
    const bool precursor_like = name[0] == 'p' || name[0] == 'Y';
    const bool matchable = !(da && z != 1 && !precursor_like);
    matchingPeaks(r, ctx, ion.mz, matches);
    if (matchable && !matches.empty()) {
      loadFormula(r, name, z);
      label = name;
      if (z != 1 && z != -1) {
        label += '^';
        label += std::to_string(z);
      }
    }
    for (const auto& [pos, d] : matches) {
      if (!matchable) break;
      const Peak& peak = r.peaks[static_cast<size_t>(pos)];
      const int index = r.peakIndex(static_cast<size_t>(pos));
      r.monoisotopic_found = 1;
      r.group_key = index;
      const int isotopes = findIsotopePeaks(r, ctx, z, pos, name, peak.peak_mz);
      if (z >= 2 && !isotopes) continue;  // a multiply charged ion needs an isotope peak
      const std::string full = label + deviationText(ctx, d);
      r.candidate_labels[index] += ',' + full;
      r.candidate_mz[index] = peak.peak_mz;
      r.candidate_intensity[index] = peak.peak_intensity;
      r.candidate_groups[index][0][index] = peak.peak_intensity;
      r.candidate_group_labels[index][index] = full;
      ++r.candidate_count;
    }
    if (r.candidate_count > 0) {
      commitAndRecord(r, ctx, code);
      continue;
    }

    // No candidate: the isotope peaks alone may still show the ion.
    if (da && (code < 0 || code > 10 || code == a_code || !matchable)) continue;
    if (r.peaks.empty()) continue;
    if (!matches.empty()) resetCandidates(r);  // the search from the ion's own peaks left state
    r.monoisotopic_found = 0;
    loadFormula(r, name, z);
    if (!mayFindIsotopePeak(r, ctx, r.formula_buffer, z, ion.mz)) continue;
    if (findIsotopePeaks(r, ctx, z, 0, name, ion.mz)) commitAndRecord(r, ctx, code);
  }
  return 1;
}

}  // namespace velmora
