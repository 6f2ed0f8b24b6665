#include "annotation/statistics.h"

#include <string>

#include "library/spectrum_record.h"
#include "shell/context.h"
#include "shell/numbers.h"

namespace velmora {

namespace {

constexpr size_t kTopPeaks = 20;

bool isUnassigned(const Peak& p) { return p.peak_annotation == "\""; }

// Peaks of precursor, TMT and iTRAQ labels are left out of the unassigned statistics.
bool isCounted(const Peak& p) {
  const std::string& a = p.peak_annotation;
  return a.find(",p") == std::string::npos && a.find(",TMT") == std::string::npos &&
         a.find(",iTRAQ") == std::string::npos;
}

// The number after the first occurrence of `marker`; false when the marker is absent.
bool numberAfter(const std::string& text, const char* marker, size_t marker_length,
                 long long& n) {
  const size_t at = text.find(marker);
  if (at == std::string::npos) return false;
  n = leadingInt(std::string_view(text).substr(at + marker_length));
  return true;
}

// A ratio to the record's largest intensity; a record without a positive maximum gives 0.
double ratioTo(double value, int64_t max_intensity) {
  return max_intensity == 0 ? 0.0 : value / static_cast<double>(max_intensity);
}

std::string toleranceKey(const AnnotatorContext& ctx) {
  return ctx.use_ppm ? formatFixed(ctx.tolerance, 0) + "ppm" : formatFixed(ctx.tolerance, 1) + "Da";
}

}  // namespace

int appendStatistics(SpectrumRecord& r, AnnotatorContext& ctx) {
  r.total_intensity = 1;
  r.top_total_intensity = 1;
  r.unassigned_fraction = 0.0;
  r.top_unassigned_fraction = 0.0;
  r.unassigned_count = 0;
  r.max_unassigned_ratio = 1.0;
  r.top_unassigned_count = 0;
  r.top_peaks.clear();
  r.cterm_seen.clear();
  r.nterm_seen.clear();
  r.cterm_count = r.nterm_count = r.annotated_positions = 0;
  r.max_by_ratio = 0.0;

  double unassigned_sum = 0.0;
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    const Peak& p = r.peaks[i];
    if (!isCounted(p)) continue;
    r.total_intensity += p.peak_intensity;
    r.top_peaks[p.peak_intensity] = r.peakIndex(i);
    if (isUnassigned(p)) {
      r.unassigned_count += 1;
      unassigned_sum += static_cast<double>(p.peak_intensity);
      if (static_cast<double>(p.peak_intensity) > r.max_unassigned_ratio)
        r.max_unassigned_ratio = static_cast<double>(p.peak_intensity);
    }
  }
  r.unassigned_fraction = unassigned_sum / static_cast<double>(r.total_intensity);
  while (r.top_peaks.size() > kTopPeaks) r.top_peaks.erase(std::prev(r.top_peaks.end()));
  const size_t top_count = r.top_peaks.size();
  if (!r.top_peaks.empty()) r.max_intensity = r.top_peaks.begin()->first;
  r.max_unassigned_ratio = ratioTo(r.max_unassigned_ratio, r.max_intensity);

  double top_unassigned_sum = 0.0;
  for (const Peak& p : r.peaks) {
    if (!isCounted(p) || !r.top_peaks.count(p.peak_intensity)) continue;
    r.top_total_intensity += p.peak_intensity;
    if (isUnassigned(p)) {
      r.top_unassigned_count += 1;
      top_unassigned_sum += static_cast<double>(p.peak_intensity);
    }
  }
  r.top_unassigned_fraction = top_unassigned_sum / static_cast<double>(r.top_total_intensity);

  double max_by = 0.0;
  for (const Peak& p : r.peaks) {
    const std::string& a = p.peak_annotation;
    bool by_label = false;
    long long n = 0;
    // A b' label counts under its own marker; after ",b" its apostrophe reads as 0.
    if (numberAfter(a, ",b'", 3, n)) {
      r.nterm_seen[static_cast<int32_t>(n)] = 1;
      by_label = true;
    }
    if (numberAfter(a, ",b", 2, n) && n != 0) {
      r.nterm_seen[static_cast<int32_t>(n)] = 1;
      by_label = true;
    }
    if (numberAfter(a, ",y'", 3, n)) {
      r.cterm_seen[static_cast<int32_t>(n)] = 1;
      by_label = true;
    }
    if (numberAfter(a, ",y", 2, n) && n != 0) {
      r.cterm_seen[static_cast<int32_t>(n)] = 1;
      by_label = true;
    }
    if (by_label && static_cast<double>(p.peak_intensity) > max_by)
      max_by = static_cast<double>(p.peak_intensity);
  }
  r.max_by_ratio = ratioTo(max_by, r.max_intensity);

  auto seen = [](const std::map<int32_t, int32_t>& m, int i) {
    auto it = m.find(i);
    return it == m.end() ? 0 : it->second;
  };
  std::string nterm = "\"", cterm = "\"", seq = "\"";
  const int length = r.length;
  for (int i = 1; i <= length; ++i) {
    const int j = length - i + 1;
    nterm += std::to_string(seen(r.nterm_seen, i));
    cterm += std::to_string(seen(r.cterm_seen, j));
    bool annotated;
    if (i == 1)
      annotated = seen(r.nterm_seen, 1) == 1;
    else if (j == 1)
      annotated = seen(r.cterm_seen, 1) == 1;
    else
      annotated = seen(r.nterm_seen, i) == 1 || seen(r.cterm_seen, j) == 1;
    seq += annotated ? '1' : '0';
    if (i % 10 == 0) {
      nterm += ' ';
      cterm += ' ';
      seq += ' ';
    }
    if (seen(r.nterm_seen, i) == 1) r.nterm_count += 1;
    if (seen(r.cterm_seen, i) == 1) r.cterm_count += 1;
    if (annotated) r.annotated_positions += 1;
  }
  nterm += '"';
  cterm += '"';
  seq += '"';

  const std::string key = toleranceKey(ctx);
  std::string text = " Theo_mz=" + formatFixed(r.theo_precursor_mz, 4);
  if (r.precursor_mz != 0.0)
    text += " Theo_mz_diff=" + (ctx.use_ppm ? formatFixed(r.precursor_mz_diff, 1) + "ppm"
                                            : formatFixed(r.precursor_mz_diff, 2) + "Da");
  text += " Unassigned_all_" + key + "=" + formatFixed(r.unassigned_fraction, 4);
  text += " Unassigned_" + key + "=" + formatFixed(r.top_unassigned_fraction, 4);
  text += " num_unassigned_peaks_" + key + "=" + std::to_string(r.unassigned_count);
  text += " max_unassigned_ab_" + key + "=" + formatFixed(r.max_unassigned_ratio, 2);
  text += " top_20_num_unassigned_peaks_" + key + "=" + std::to_string(r.top_unassigned_count) +
          "/" + std::to_string(top_count);
  const std::string len = std::to_string(length);
  text += " max_ab_for_yb_ions=" + formatFixed(r.max_by_ratio, 2);
  text += " num_Nterm_ions=" + std::to_string(r.nterm_count) + "/" + len;
  text += " num_Cterm_ions=" + std::to_string(r.cterm_count) + "/" + len;
  text += " num_pos_annotated=" + std::to_string(r.annotated_positions) + "/" + len;
  text += " Nterm_annotated=" + nterm + " Cterm_annotated=" + cterm + " Seq_annotated=" + seq;

  if (r.comment_line_index == 0) {
    // A record without a Comment line gets one, written right after its Name line.
    r.added_comment_line = "Comment:" + text;
    return 1;
  }
  std::string& comment = r.header_lines[r.comment_line_index];
  const size_t orig = comment.find(" Orig_comment=");
  if (orig == std::string::npos)
    comment += text;
  else
    comment.insert(orig, text);
  return 1;
}

}  // namespace velmora
