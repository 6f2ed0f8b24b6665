#include "annotation/statistics.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/annotator_context.h"
#include "core/numbers.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

constexpr size_t kTopPeaks = 20;

}  // namespace

bool noteLabel(LabelSummary& s, std::string_view label) {
  if (label.empty()) return false;
  switch (label[0]) {
    case 'p':
      s.counted = false;
      break;
    case 'T':
      if (label.substr(0, 3) == "TMT") s.counted = false;
      break;
    case 'i':
      if (label.substr(0, 5) == "iTRAQ") s.counted = false;
      break;
    case 'b':
    case 'y': {
      const bool prime = label.size() > 1 && label[1] == '\'';
      long long& first = label[0] == 'b' ? s.b : s.y;
      long long& first_prime = label[0] == 'b' ? s.b_prime : s.y_prime;
      // After ",b" the apostrophe of a b' label reads as 0.
      if (first < 0) first = prime ? 0 : leadingInt(label.substr(1));
      if (prime && first_prime < 0) first_prime = leadingInt(label.substr(2));
      break;
    }
    default:
      break;
  }
  return true;
}

namespace {

// Each intensity is capped at 1e15, but thousands of such peaks would still overflow a sum of
// them: the sum stops at the largest value, and the fraction is then taken from a double sum.
struct IntensitySum {
  int64_t value = 1;  // 1 + the sum
  double exact = 1.0;
  bool saturated = false;
  void add(int64_t intensity) {
    exact += static_cast<double>(intensity);
    if (__builtin_add_overflow(value, intensity, &value)) {
      value = intensity > 0 ? INT64_MAX : INT64_MIN;
      saturated = true;
    }
  }
  double fraction(double part) const {
    return part / (saturated ? exact : static_cast<double>(value));
  }
};

// A ratio to the record's largest intensity; a record without a positive maximum gives 0.
double ratioTo(double value, int64_t max_intensity) {
  return max_intensity == 0 ? 0.0 : value / static_cast<double>(max_intensity);
}

std::string toleranceKey(const RunSettings& ctx) {
  std::string key;
  appendFixed(key, ctx.tolerance.value, ctx.tolerance.ppm ? 0 : 1);
  key += ctx.tolerance.ppm ? "ppm" : "Da";
  return key;
}

}  // namespace

namespace {

// The highest distinct intensities of a record, descending, at most 20.
struct TopPeaks {
  int64_t value[kTopPeaks];
  size_t size = 0;

  // The place of the first not above v. Fixed steps and no branch on the values: a spectrum's
  // intensities come in no order a predictor could learn.
  size_t firstNotAbove(int64_t v) const {
    if (size == 0) return 0;
    const int64_t* base = value;
    for (size_t n = size; n > 1;) {
      const size_t half = n / 2;
      base = base[half] > v ? base + half : base;
      n -= half;
    }
    return static_cast<size_t>(base - value) + (*base > v ? 1 : 0);
  }
  void add(int64_t v) {
    // Once full, most intensities lie below the lowest: nothing to search.
    if (size == kTopPeaks && v <= value[size - 1]) return;
    const size_t at = firstNotAbove(v);
    if (at < size && value[at] == v) return;
    if (size == kTopPeaks) --size;  // the lowest drops out
    for (size_t k = size; k > at; --k) value[k] = value[k - 1];
    value[at] = v;
    ++size;
  }
};

// The counted peaks' intensity and the share of it left unassigned; returns the highest
// distinct intensities.
TopPeaks unassignedShares(SpectrumRecord& r, const std::vector<LabelSummary>& summaries) {
  r.total_intensity = 1;
  r.top_total_intensity = 1;
  r.unassigned_fraction = 0.0;
  r.top_unassigned_fraction = 0.0;
  r.unassigned_count = 0;
  r.max_unassigned_ratio = 1.0;
  r.top_unassigned_count = 0;
  r.cterm_count = r.nterm_count = r.annotated_positions = r.cleavages_explained = 0;
  r.max_by_ratio = 0.0;

  TopPeaks top;
  double unassigned_sum = 0.0;
  IntensitySum total;
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    const Peak& p = r.peaks[i];
    if (!summaries[i].counted) continue;
    total.add(p.peak_intensity);
    top.add(p.peak_intensity);
    if (!summaries[i].assigned) {
      r.unassigned_count += 1;
      unassigned_sum += static_cast<double>(p.peak_intensity);
      if (static_cast<double>(p.peak_intensity) > r.max_unassigned_ratio)
        r.max_unassigned_ratio = static_cast<double>(p.peak_intensity);
    }
  }
  r.total_intensity = total.value;
  r.unassigned_fraction = total.fraction(unassigned_sum);
  return top;
}

// The same shares among the peaks whose intensity is one of the top ones.
void topPeakShares(SpectrumRecord& r, const std::vector<LabelSummary>& summaries,
                   const TopPeaks& top) {
  if (top.size > 0) r.max_intensity = top.value[0];
  r.max_unassigned_ratio = ratioTo(r.max_unassigned_ratio, r.max_intensity);

  // Every peak whose intensity is among the top ones takes part, ties included: those at or
  // above the lowest of them, as every counted intensity went into them.
  if (top.size == 0) return;
  const int64_t top_floor = top.value[top.size - 1];
  double top_unassigned_sum = 0.0;
  IntensitySum top_total;
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    const Peak& p = r.peaks[i];
    if (!summaries[i].counted || p.peak_intensity < top_floor) continue;
    top_total.add(p.peak_intensity);
    if (!summaries[i].assigned) {
      r.top_unassigned_count += 1;
      top_unassigned_sum += static_cast<double>(p.peak_intensity);
    }
  }
  r.top_total_intensity = top_total.value;
  r.top_unassigned_fraction = top_total.fraction(top_unassigned_sum);
}

// Which b and y numbers were seen (only numbers 1 .. length are marked), and the counts behind
// the three coverage strings.
struct Seen {
  char* nterm;
  char* cterm;
};

void terminalCoverage(SpectrumRecord& r, const std::vector<LabelSummary>& summaries,
                      const Seen& seen) {
  const int length = r.length;
  double max_by = 0.0;
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    const LabelSummary& l = summaries[i];
    bool by_label = false;
    auto mark = [&](char* marks, long long n) {
      if (n >= 1 && n <= length) marks[static_cast<size_t>(n)] = 1;
      by_label = true;
    };
    if (l.b_prime >= 0) mark(seen.nterm, l.b_prime);
    if (l.b > 0) mark(seen.nterm, l.b);
    if (l.y_prime >= 0) mark(seen.cterm, l.y_prime);
    if (l.y > 0) mark(seen.cterm, l.y);
    const double intensity = static_cast<double>(r.peaks[i].peak_intensity);
    if (by_label && intensity > max_by) max_by = intensity;
  }
  r.max_by_ratio = ratioTo(max_by, r.max_intensity);

  for (int i = 1; i <= length; ++i) {
    const int j = length - i + 1;
    const bool n_seen = seen.nterm[static_cast<size_t>(i)];
    const bool c_seen = seen.cterm[static_cast<size_t>(j)];
    const bool annotated = i == 1 ? n_seen : j == 1 ? c_seen : n_seen || c_seen;
    if (n_seen) r.nterm_count += 1;
    if (seen.cterm[static_cast<size_t>(i)]) r.cterm_count += 1;
    if (annotated) r.annotated_positions += 1;
    // The cleavage after residue i gives b_i and y_(L-i).
    if (i < length && (n_seen || seen.cterm[static_cast<size_t>(length - i)]))
      r.cleavages_explained += 1;
  }
}

// The statistics as they are written into the Comment line.
std::string commentText(const SpectrumRecord& r, const RunSettings& ctx, size_t top_count,
                        const Seen& seen) {
  const int length = r.length;
  const std::string key = toleranceKey(ctx);
  std::string text;
  const size_t coverage_size = static_cast<size_t>(length) + static_cast<size_t>(length / 10) + 2;
  text.reserve(400 + 3 * coverage_size);
  auto field = [&](const char* name, bool keyed) -> std::string& {
    text += name;
    if (keyed) text += key;
    text += '=';
    return text;
  };
  auto count = [&](long long n) { text += std::to_string(n); };
  appendFixed(field(" Theo_mz", false), r.theo_precursor_mz, 4);
  // A record of charge 0 has no precursor ion, so no difference to report.
  if (r.precursor_mz != 0.0 && r.abs_charge != 0) {
    appendFixed(field(" Theo_mz_diff", false), r.precursor_mz_diff, ctx.tolerance.ppm ? 1 : 2);
    text += ctx.tolerance.ppm ? "ppm" : "Da";
  }
  appendFixed(field(" Unassigned_all_", true), r.unassigned_fraction, 4);
  appendFixed(field(" Unassigned_", true), r.top_unassigned_fraction, 4);
  field(" num_unassigned_peaks_", true);
  count(r.unassigned_count);
  appendFixed(field(" max_unassigned_ab_", true), r.max_unassigned_ratio, 2);
  field(" top_20_num_unassigned_peaks_", true);
  count(r.top_unassigned_count);
  text += '/';
  count(static_cast<long long>(top_count));
  appendFixed(field(" max_ab_for_yb_ions", false), r.max_by_ratio, 2);
  for (const auto& [name, n] : {std::pair{" num_Nterm_ions", r.nterm_count},
                                std::pair{" num_Cterm_ions", r.cterm_count},
                                std::pair{" num_pos_annotated", r.annotated_positions}}) {
    field(name, false);
    count(n);
    text += '/';
    count(length);
  }
  // The coverage strings: a 1 or 0 per residue, a blank after every ten, in quotes.
  const auto coverage = [&](const char* name, auto residue_seen) {
    field(name, false) += '"';
    for (int i = 1; i <= length; ++i) {
      text += residue_seen(i) ? '1' : '0';
      if (i % 10 == 0) text += ' ';
    }
    text += '"';
  };
  const auto nterm = [&](int i) { return seen.nterm[static_cast<size_t>(i)] != 0; };
  const auto cterm = [&](int i) { return seen.cterm[static_cast<size_t>(length - i + 1)] != 0; };
  coverage(" Nterm_annotated", nterm);
  coverage(" Cterm_annotated", cterm);
  coverage(" Seq_annotated", [&](int i) {
    return i == 1 ? nterm(i) : length - i + 1 == 1 ? cterm(i) : nterm(i) || cterm(i);
  });
  return text;
}

}  // namespace

int appendStatistics(SpectrumRecord& r, const AnnotatorContext& ctx,
                     const std::vector<LabelSummary>& summaries) {
  const TopPeaks top = unassignedShares(r, summaries);
  r.top_count = static_cast<int32_t>(top.size);
  topPeakShares(r, summaries, top);
  // The marks of the b and y numbers, on the stack for any peptide the check lets through.
  constexpr size_t kMarksOnStack = 1024;
  const size_t slots = static_cast<size_t>(std::max(r.length, 0)) + 1;
  std::array<char, kMarksOnStack + 1> nterm_marks, cterm_marks;
  std::vector<char> nterm_heap, cterm_heap;
  Seen seen{nterm_marks.data(), cterm_marks.data()};
  if (slots > nterm_marks.size()) {
    nterm_heap.resize(slots);
    cterm_heap.resize(slots);
    seen = {nterm_heap.data(), cterm_heap.data()};
  }
  std::fill_n(seen.nterm, slots, 0);
  std::fill_n(seen.cterm, slots, 0);
  terminalCoverage(r, summaries, seen);
  std::string text = commentText(r, ctx, top.size, seen);
  if (r.comment_line_index == 0) {
    // A record without a Comment line gets one, written right after its Name line. Without
    // modifications in its Name line it was read as unmodified, and says so, so that the
    // annotated library reads back.
    r.added_comment_line = (r.mods_in_name ? "Comment:" : "Comment: Mods=0") + text;
    return 1;
  }
  const std::string_view comment = r.header_lines[static_cast<size_t>(r.comment_line_index - 1)];
  const size_t orig = comment.find(" Orig_comment=");
  r.comment_insert_at = orig == std::string_view::npos ? comment.size() : orig;
  r.comment_statistics = std::move(text);
  return 1;
}

}  // namespace velmora
