#pragma once
// A written record as the quality report reads it: plain data made from the record and the
// match records of its path, so that the report's collector can be fed and tested without the
// annotation engine.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report_figures/ion_family.h"

namespace velmora {

class FigureSum;
struct SpectrumRecord;
struct WrittenRecord;

struct LabelView {
  ReportFamily family = ReportFamily::kB;
  uint8_t isotope = 0;
  int16_t ladder = -1;  // Y ions of the core ladder: k of Yk; -1 otherwise
  uint32_t ion = 0;     // the ion within its record, to count distinct ions
  double deviation = 0.0;  // in the run's unit
};

struct PeakView {
  double mz = 0.0;
  double intensity = 0.0;  // the integer part read (the stored value less one)
  uint32_t first_label = 0, label_count = 0;  // in RecordView::labels
  bool counted = true;  // takes part in the unassigned statistics
};

// A modification of a drawn record: the residue it sits on and its name.
struct ModView {
  int position = 0;  // 0-based residue
  std::string_view name;
  bool glycan = false;
};

struct RecordView {
  std::string_view name;     // the Name line's value
  std::string_view peptide;
  int charge = 0;
  bool glycopeptide = false;
  std::vector<PeakView> peaks;
  std::vector<LabelView> labels;
  // The statistics of the Comment line.
  double unassigned_fraction = 0.0;
  int unassigned_count = 0;
  int top_unassigned_count = 0;
  int top_peaks = 0;
  std::vector<uint8_t> nterm, cterm;  // by fragment number 1 .. length: b and y found
  std::vector<ModView> mods;          // for a drawing only
  // The written labels of one peak, joined by commas; asked only for the records shown.
  std::function<std::string(size_t peak)> label_text;
};

// The Name line's value.
std::string_view recordName(const SpectrumRecord& record);
// Fills `view` (reused from record to record) from a written record that carries its record
// and match records; `unit` is the run's ("ppm" or empty for Da).
void viewRecord(const WrittenRecord& written, std::string_view unit, RecordView& view);
// The same a piece at a time: the record's fields without its peaks, and one peak with its
// labels appended to `labels` (the peak's first_label is where they begin).
void viewHeader(const WrittenRecord& written, RecordView& view);
PeakView viewPeak(const WrittenRecord& written, size_t peak, std::vector<LabelView>& labels);
// The labels of the labelled peaks straight into `sum`, nothing kept; returns how many peaks
// of the record take part in the unassigned statistics.
int64_t sumLabelledPeaks(const WrittenRecord& written, FigureSum& sum);

}  // namespace velmora
