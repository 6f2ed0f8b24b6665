#pragma once
// What the quality report gathers while the records are written: counts, histograms and a
// fixed-size selection of records to draw, so that its memory does not grow with the library.
// Each record's figures come from the thread that annotated it and are joined in library order.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "report_figures/histogram.h"
#include "report_figures/ion_family.h"
#include "report_figures/record_figures.h"

namespace velmora {

struct FamilyTally {
  int64_t records = 0;  // records with at least one label of the family
  int64_t labels = 0;
  // The intensity of the peaks the family shares with n - 1 other families, by n.
  std::array<double, kMostSharers + 1> shared{};
  Histogram errors;     // deviations over the tolerance window
};

// The assigned intensity of a family, a peak's shared equally among its families.
double familyIntensity(const FamilyTally& t);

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
  std::vector<ShownRecord> lowest, highest;  // ascending, descending share
  std::vector<ShownRecord> named;
  std::vector<std::string> wanted;           // names asked for, not yet met
};

QualityData makeQualityData(double tolerance, bool ppm, const std::vector<std::string>& names);
// Joins the figures of the next written record.
void joinRecord(QualityData& data, const GatheredRecord& record);

}  // namespace velmora
