#pragma once
// What the quality report takes of each annotated record, made by the thread that annotated it
// while the record and its match records are at hand: plain counts, the bins of its labels'
// deviations, and a drawing of the record when it may be among those shown. The pieces keep
// these figures until their records are written; the report joins them in library order.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report_figures/histogram.h"
#include "report_figures/ion_family.h"
#include "report_figures/record_view.h"

namespace velmora {

struct WrittenRecord;

inline constexpr size_t kShownPerEnd = 10;      // lowest and highest records drawn
inline constexpr size_t kShownPeaks = 1000;     // strongest peaks kept of a drawn record
inline constexpr size_t kWrittenLabels = 10;    // strongest labelled peaks named in a drawing
inline constexpr int kTopUnassignedBins = 21;   // 0 .. 20 (and more, with tied intensities)
inline constexpr int kOxoniumBins = 31;         // 0 .. 30 and more distinct oxonium ions
inline constexpr int kLadderSteps = 10;         // Y0 .. Y9
inline constexpr size_t kErrorBins = 800;       // over the tolerance window
// A peak's intensity is shared among the distinct families of its labels: 1 .. this many.
inline constexpr size_t kMostSharers = kReportFamilies;

struct ShownPeak {
  double mz = 0.0, intensity = 0.0;
  ReportFamily family = ReportFamily::kCount;  // of its first label; kCount: unassigned
  std::string text;  // the written labels, for the strongest labelled peaks only
};

struct ShownError {
  double mz = 0.0, deviation = 0.0;
  ReportFamily family = ReportFamily::kB;
};

struct ShownMod {
  int position = 0;  // 0-based residue
  std::string name;
  bool glycan = false;
};

// A record chosen for a spectrum drawing.
struct ShownRecord {
  int64_t order = 0;  // 0-based place among the annotated records
  std::string name, peptide;
  int charge = 0;
  bool glycopeptide = false;
  double assigned = 0.0;  // share of the counted intensity assigned (1 - Unassigned_all)
  std::vector<ShownPeak> peaks;
  std::vector<ShownError> errors;
  std::vector<uint8_t> nterm, cterm;
  std::vector<ShownMod> mods;
};

// One label's deviation as a bin of its family's error histogram.
struct ErrorBin {
  ReportFamily family = ReportFamily::kB;
  bool outside = false;  // beyond the window, counted in the edge bin
  uint16_t bin = 0;
};

// The intensity of the record's peaks that a family shares with `sharers - 1` others.
struct FamilyShare {
  ReportFamily family = ReportFamily::kB;
  uint8_t sharers = 1;
  double intensity = 0.0;
};

struct RecordFigures {
  int64_t peaks = 0, assigned_peaks = 0, counted_peaks = 0;
  double intensity = 0.0, assigned_intensity = 0.0;  // every peak counts
  double assigned = 0.0;    // share of the counted intensity assigned (1 - Unassigned_all)
  double peak_share = 0.0;  // of the counted peaks assigned, when there are counted peaks
  uint8_t top_unassigned = 0;  // bin of the unassigned peaks among the 20 most intense
  uint16_t families = 0;       // bit f: a label of family f
  bool glycopeptide = false;
  uint8_t oxonium = 0;         // distinct oxonium ions found, capped at kOxoniumBins - 1
  uint16_t ladder = 0;         // bit k: Yk of the core ladder found
  // Ends of the record's entries in its piece's lists; -1: no drawing made.
  uint32_t errors_end = 0, shares_end = 0, name_end = 0;
  int32_t shown = -1;
};

// The figures of the records of one piece, in order.
struct PieceFigures {
  std::vector<RecordFigures> records;
  std::vector<ErrorBin> errors;
  std::vector<FamilyShare> shares;
  std::vector<ShownRecord> shown;
  std::string names;  // the records' names one after the other
};

// One record's figures as the report joins them (valid while its piece is).
struct GatheredRecord {
  const RecordFigures& figures;
  std::string_view name;
  std::span<const ErrorBin> errors;
  std::span<const FamilyShare> shares;
  const ShownRecord* shown;  // null when the record can not be among those drawn
};

// What every thread reads to gather figures.
struct FigureSettings {
  std::string unit;           // of the labels' deviations: "ppm", or empty for Da
  Histogram error_shape;      // the bins of the deviations (no counts)
  std::vector<std::string> names;  // records asked for by name
};

// A thread's own: its reused view of a record and the records it has seen that come first or
// last by share of assigned intensity. A thread's pieces come in library order, and every
// record it has seen before one that is written is written too, so a record that is not among
// its thread's kShownPerEnd lowest or highest so far can not be among the run's.
struct ThreadFigures {
  RecordView view;
  std::vector<uint32_t> oxonium;        // of the record in work
  std::vector<double> lowest, highest;  // ascending, descending; at most kShownPerEnd
};

FigureSettings makeFigureSettings(double tolerance, bool ppm, const std::vector<std::string>& names);
void clearFigures(PieceFigures& piece);
// Adds the figures of an annotated record to `piece`.
void gatherRecord(const WrittenRecord& record, const FigureSettings& settings, ThreadFigures& thread,
                  PieceFigures& piece);
// The same from a record already viewed.
void gatherView(const RecordView& view, const FigureSettings& settings, ThreadFigures& thread,
                PieceFigures& piece);
GatheredRecord gathered(const PieceFigures& piece, size_t index);

// The two orders of the records drawn: lowest share of assigned intensity first, highest first.
inline bool lowerShare(double a, double b) { return a < b; }
inline bool higherShare(double a, double b) { return a > b; }

inline double keyOf(double v) { return v; }
inline double keyOf(const ShownRecord& r) { return r.assigned; }

// Whether a record of share `key` comes among the kShownPerEnd first of `kept` (ordered by
// `before`, earlier records winning ties), and putting it there.
template <typename Value, typename Before>
bool comesAmongFirst(const std::vector<Value>& kept, double key, Before before) {
  return kept.size() < kShownPerEnd || before(key, keyOf(kept.back()));
}
template <typename Value, typename Before>
void putAmongFirst(std::vector<Value>& kept, Value value, Before before) {
  const double key = keyOf(value);
  auto at = kept.begin();
  while (at != kept.end() && !before(key, keyOf(*at))) ++at;
  kept.insert(at, std::move(value));
  if (kept.size() > kShownPerEnd) kept.pop_back();
}

}  // namespace velmora
