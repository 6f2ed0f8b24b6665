#pragma once
// The isobaric-label ions of a record whose modifications name TMT or iTRAQ: the reporter
// ions, the charged label groups, and (TMT) the precursor that lost its reporter group. Both
// annotation paths label them alike; each label goes to add(peak position, label).

#include <map>
#include <string>
#include <string_view>

#include "annotation/peak_labels.h"
#include "annotation/peak_match.h"
#include "chemistry/annotator_context.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace reporter_detail {

// The peaks of one m/z window with the ions of a table. The window is walked in peak order:
// peaks below it are passed over and the first peak above it ends the walk (the peaks of a
// library record are written in ascending m/z).
template <class Add>
void labelWindow(const SpectrumRecord& r, const AnnotatorContext& ctx, double low, double high,
                 const std::map<std::string, double>& table, const char* prefix, Add&& add) {
  for (size_t pos = 0; pos < r.peaks.size(); ++pos) {
    const double mz = r.peaks[pos].peak_mz;
    if (mz < low) continue;
    if (mz > high) break;
    for (const auto& [key, theoretical] : table) {
      const double d = deviation(ctx, mz, theoretical);
      if (!withinTolerance(ctx, d)) continue;
      PeakLabel l;
      l.kind = LabelKind::kReporter;
      l.text = prefix;
      l.key = key;
      l.deviation = d;
      add(pos, l);
    }
  }
}

// The precursor that lost its TMT reporter group (and also water, ammonia or both): the singly
// charged precursor less CO plus one hydrogen, less the reporter, over the whole spectrum.
template <class Add>
void labelPrecursorLessReporter(const SpectrumRecord& r, const AnnotatorContext& ctx,
                                const MzOrder& by_mz, double singly_charged_mz, Add&& add) {
  const char* mark = r.abs_charge > 1 ? "^1" : "";
  const struct {
    const char* loss;
    double mass;
  } variants[] = {{"", 0.0},
                  {"-H2O", ctx.water_mass},
                  {"-NH3", ctx.ammonia_mass},
                  {"-H2O-NH3", ctx.water_ammonia_mass}};
  // A named reference, not a structured binding: the lambda below captures it.
  for (const auto& reporter : ctx.tables().tmt_reporters)
    for (const auto& v : variants) {
      // Subtracting 0.0 leaves the plain variant's value unchanged.
      const double theoretical =
          ((ctx.minus_co_plus_h + singly_charged_mz) - v.mass) - reporter.second;
      forEachMatchingPeak(by_mz, ctx, theoretical, [&](int pos, double d) {
        PeakLabel l;
        l.kind = LabelKind::kPrecursorLessReporter;
        l.key = reporter.first;
        l.variant = v.loss;
        l.mark = mark;
        l.deviation = d;
        add(static_cast<size_t>(pos), l);
      });
    }
}

}  // namespace reporter_detail

// `singly_charged_mz` is the precursor's m/z at charge 1, or null for a record without one
// (charge 0).
template <class Add>
void labelReporters(const SpectrumRecord& r, const AnnotatorContext& ctx, const MzOrder& by_mz,
                    const double* singly_charged_mz, Add&& add) {
  const auto names = [&](const char* what) { return r.mods.find(what) != std::string::npos; };
  if (names("TMT")) {
    reporter_detail::labelWindow(r, ctx, 100.0, 150.0, ctx.tables().tmt_reporters, "TMT", add);
    reporter_detail::labelWindow(r, ctx, 220.0, 240.0, ctx.tables().tmt_reporters_h, "", add);
    if (singly_charged_mz)
      reporter_detail::labelPrecursorLessReporter(r, ctx, by_mz, *singly_charged_mz, add);
  }
  if (names("iTRAQ")) {
    reporter_detail::labelWindow(r, ctx, 100.0, 150.0, ctx.tables().itraq_reporters, "iTRAQ", add);
    reporter_detail::labelWindow(r, ctx, 140.0, 150.0, ctx.tables().itraq_reporters_h, "", add);
  }
}

}  // namespace velmora
