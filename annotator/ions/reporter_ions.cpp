#include "ions/reporter_ions.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "annotation/peak_match.h"
#include "library/spectrum_record.h"
#include "shell/context.h"

namespace velmora {

namespace {

void appendLabel(SpectrumRecord& r, const AnnotatorContext& ctx, int pos, const std::string& text,
                 double d) {
  std::string& annotation = r.peaks[static_cast<size_t>(pos)].peak_annotation;
  annotation += ',';
  annotation += text;
  annotation += deviationText(ctx, d);
}

// Labels the peaks of one m/z window with the ions of a table. The window is walked in peak
// order: peaks below it are passed over and the first peak above it ends the walk (the peaks
// of a library record are written in ascending m/z).
void labelWindow(SpectrumRecord& r, const AnnotatorContext& ctx, double low, double high,
                 const std::map<std::string, double>& ions, const char* label_prefix) {
  std::string label;
  for (size_t pos = 0; pos < r.peaks.size(); ++pos) {
    const double mz = r.peaks[pos].peak_mz;
    if (mz < low) continue;
    if (mz > high) break;
    for (const auto& [key, theoretical] : ions) {
      const double d = deviation(ctx, mz, theoretical);
      if (!withinTolerance(ctx, d)) continue;
      label.assign(label_prefix);
      label += key;
      appendLabel(r, ctx, static_cast<int>(pos), label, d);
    }
  }
}

// Positions of the peaks within a generous window around T (the exact test is the caller's),
// in peak order; `by_mz` holds the peak positions in ascending m/z.
void peaksNear(const SpectrumRecord& r, const AnnotatorContext& ctx,
               const std::vector<int>& by_mz, double theoretical, std::vector<int>& out) {
  out.clear();
  if (!std::isfinite(theoretical) || !std::isfinite(ctx.tolerance)) return;
  double half = ctx.use_ppm ? std::fabs(theoretical) * ctx.tolerance / ctx.ppm_scale
                            : ctx.tolerance;
  half = std::fabs(half) * 1.000001 + 1e-9;
  const double low = theoretical - half, high = theoretical + half;
  auto it = std::partition_point(by_mz.begin(), by_mz.end(), [&](int pos) {
    return r.peaks[static_cast<size_t>(pos)].peak_mz < low;
  });
  for (; it != by_mz.end() && r.peaks[static_cast<size_t>(*it)].peak_mz <= high; ++it)
    out.push_back(*it);
  std::sort(out.begin(), out.end());
}

// The precursor that lost its TMT reporter group (and also water, ammonia or both): the singly
// charged precursor less CO plus one hydrogen, less the reporter, matched over the whole
// spectrum.
void labelPrecursorMinusReporter(SpectrumRecord& r, const AnnotatorContext& ctx) {
  auto p = r.ion_formula_table.find("p");
  if (p == r.ion_formula_table.end()) return;
  auto singly = p->second.find(1);
  if (singly == p->second.end()) return;  // no precursor ion: a record of charge 0
  const double mp = singly->second.mz;
  const char* mark = r.abs_charge > 1 ? "^1" : "";
  const struct {
    const char* loss;
    double mass;
  } variants[] = {{"", 0.0},
                  {"-H2O", ctx.water_mass},
                  {"-NH3", ctx.ammonia_mass},
                  {"-H2O-NH3", ctx.water_ammonia_mass}};

  const std::vector<int> by_mz = sortPeaksByMz(r);
  std::vector<int> near;  // peaks around one ion, put back in peak order
  std::string label;
  // Every peak receives its labels in reporter order, then variant order, as a walk of the
  // peaks trying every ion would give them.
  for (const auto& [key, reporter] : ctx.tmt_reporters) {
    for (const auto& v : variants) {
      // Subtracting 0.0 leaves the plain variant's value unchanged.
      const double theoretical = ((ctx.minus_co_plus_h + mp) - v.mass) - reporter;
      peaksNear(r, ctx, by_mz, theoretical, near);
      for (int pos : near) {
        const double d = deviation(ctx, r.peaks[static_cast<size_t>(pos)].peak_mz, theoretical);
        if (!withinTolerance(ctx, d)) continue;
        label.assign("p-RP");
        label += key;
        label += v.loss;
        label += mark;
        appendLabel(r, ctx, pos, label, d);
      }
    }
  }
}

}  // namespace

int matchTmtIons(SpectrumRecord& r, AnnotatorContext& ctx) {
  labelWindow(r, ctx, 100.0, 150.0, ctx.tmt_reporters, "TMT");
  labelWindow(r, ctx, 220.0, 240.0, ctx.tmt_reporters_h, "");
  labelPrecursorMinusReporter(r, ctx);
  return 1;
}

int matchItraqIons(SpectrumRecord& r, AnnotatorContext& ctx) {
  labelWindow(r, ctx, 100.0, 150.0, ctx.itraq_reporters, "iTRAQ");
  labelWindow(r, ctx, 140.0, 150.0, ctx.itraq_reporters_h, "");
  return 1;
}

}  // namespace velmora
