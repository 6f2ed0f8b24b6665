/*
 * Sums the figures of single records into one QualityData for the report. makeQualityData has to
 * come first, since it sets the histogram ranges that joinRecord fills. joinRecord then takes the
 * records in library order, because it numbers them by its own counter. Besides the totals it
 * keeps the few records to be drawn.
 */
#include "report/quality_data.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr size_t kShareBins = 10000;


template <typename Before>
void select(std::vector<ShownRecord>& kept, const GatheredRecord& r, int64_t order, Before before) {
  // A record that may come among the first has its drawing from its thread.
  if (!r.shown || !comesAmongFirst(kept, r.figures.assigned, before)) return;
  // A copy, because the same record may also enter the other list and the named ones.
  ShownRecord s = *r.shown;
  s.order = order;
  putAmongFirst(kept, std::move(s), before);
}

}  // namespace

double familyIntensity(const FamilyTally& t) {
  double sum = 0.0;
  // A peak of 90 shared by three families stands as 90 in shared[3] of each, and each gets 30 of
  // it here.
  for (size_t n = 1; n < t.shared.size(); ++n) sum += t.shared[n] / static_cast<double>(n);
  return sum;
}

QualityData makeQualityData(double tolerance, bool ppm, const std::vector<std::string>& names) {
  QualityData d;
  d.tolerance = tolerance;
  d.ppm = ppm;
  d.intensity_share = makeHistogram(0.0, 1.0, kShareBins);
  d.peak_share = makeHistogram(0.0, 1.0, kShareBins);
  // Keeps low below high without a positive tolerance; massErrors divides by their difference.
  const double window = tolerance > 0 ? tolerance : 1.0;
  for (FamilyTally& t : d.families) t.errors = makeHistogram(-window, window, kErrorBins);
  d.wanted = names;
  return d;
}

void joinRecord(QualityData& d, const GatheredRecord& r) {
  const RecordFigures& f = r.figures;
  const int64_t order = d.records++;
  d.peaks += f.peaks;
  d.assigned_peaks += f.assigned_peaks;
  d.intensity += f.intensity;
  d.assigned_intensity += f.assigned_intensity;
  addValue(d.intensity_share, f.assigned);
  if (f.counted_peaks > 0) addValue(d.peak_share, f.peak_share);
  ++d.top_unassigned[f.top_unassigned];
  for (const ErrorBin& e : r.errors) {
    FamilyTally& t = d.families[static_cast<size_t>(e.family)];
    ++t.labels;
    addToBin(t.errors, e.bin, e.outside);
  }
  for (const FamilyShare& s : r.shares) d.families[static_cast<size_t>(s.family)].shared[s.sharers] += s.intensity;
  for (size_t family = 0; family < kReportFamilies; ++family) d.families[family].records += (f.families >> family) & 1u;
  if (f.glycopeptide) {
    ++d.glyco_records;
    ++d.oxonium_per_record[f.oxonium];
    size_t found = 0;
    for (size_t k = 0; k < d.ladder_records.size(); ++k) {
      const bool step = (f.ladder >> k) & 1u;
      d.ladder_records[k] += step;
      found += step;
    }
    // Ladder bits 0, 1 and 3 give found = 3; the extra place in the array is for records with no
    // step at all.
    ++d.ladder_per_record[found];
  }
  select(d.lowest, r, order, lowerShare);
  select(d.highest, r, order, higherShare);
  if (r.shown) {
    const auto wanted = std::find(d.wanted.begin(), d.wanted.end(), r.shown->name);
    if (wanted != d.wanted.end()) {
      d.named.push_back(*r.shown);
      d.named.back().order = order;
      // A name once met is struck off, so a later record of the same name does not use it again.
      // The names left at the end are listed on the page as not in the library.
      d.wanted.erase(wanted);
    }
  }
}

}  // namespace velmora
