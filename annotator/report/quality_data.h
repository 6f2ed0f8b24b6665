#pragma once
// What the quality report gathers while the records are annotated: counts, histograms and a
// fixed-size selection of records to draw, so that its memory does not grow with the library.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "report/histogram.h"
#include "report/ion_family.h"

namespace velmora {

struct RecordView;

inline constexpr size_t kShownPerEnd = 10;      // worst and best records drawn
inline constexpr size_t kShownPeaks = 1000;     // strongest peaks kept of a drawn record
inline constexpr size_t kWrittenLabels = 10;    // strongest labelled peaks named in a drawing
inline constexpr int kTopUnassignedBins = 21;   // 0 .. 20 (and more, with tied intensities)
inline constexpr int kOxoniumBins = 31;         // 0 .. 30 and more distinct oxonium ions
inline constexpr int kLadderSteps = 10;         // Y0 .. Y9

struct FamilyTally {
  int64_t records = 0;     // records with at least one label of the family
  int64_t labels = 0;
  double intensity = 0.0;  // assigned intensity, a peak's shared among its families
  Histogram errors;        // deviations over the tolerance window
};

struct ShownPeak {
  double mz = 0.0, intensity = 0.0;
  ReportFamily family = ReportFamily::kCount;  // of its first label; kCount: unassigned
  std::string text;  // the written labels, for the strongest labelled peaks only
};

struct ShownError {
  double mz = 0.0, deviation = 0.0;
  ReportFamily family = ReportFamily::kB;
};

// A record chosen for a spectrum drawing.
struct ShownRecord {
  int64_t order = 0;  // 0-based place in the library
  std::string name, peptide;
  int charge = 0;
  bool glycopeptide = false;
  double assigned = 0.0;  // share of the counted intensity assigned (1 - Unassigned_all)
  std::vector<ShownPeak> peaks;
  std::vector<ShownError> errors;
  std::vector<uint8_t> nterm, cterm;
};

struct QualityData {
  double tolerance = 20.0;
  bool ppm = true;
  int64_t records = 0, glyco_records = 0;
  int64_t peaks = 0, assigned_peaks = 0;
  double intensity = 0.0, assigned_intensity = 0.0;  // every peak counts
  Histogram intensity_share;  // per record: 1 - Unassigned_all
  Histogram peak_share;       // per record with counted peaks: assigned share of them
  std::array<int64_t, kTopUnassignedBins> top_unassigned{};
  std::array<FamilyTally, kReportFamilies> families;
  std::array<int64_t, kOxoniumBins> oxonium_per_record{};    // glycopeptide records
  std::array<int64_t, kLadderSteps> ladder_records{};         // glycopeptide records with Yk
  std::array<int64_t, kLadderSteps + 1> ladder_per_record{};  // steps of Y0 .. Y9 found
  std::vector<ShownRecord> worst, best, named;  // worst: ascending share, best: descending
  std::vector<std::string> wanted;              // names asked for, not yet met
};

QualityData makeQualityData(double tolerance, bool ppm, const std::vector<std::string>& names);
// Adds one written record.
void addRecord(QualityData& data, const RecordView& record);

}  // namespace velmora
