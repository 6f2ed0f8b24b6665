#pragma once
// The labels of a plain record's peaks as match records: which ion (or reporter) a peak
// matched, at which isotope and deviation. Labels are appended in the order the matches are
// made and kept per peak in that order; their text is written only when the record is.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/record_budget.h"
#include "ions/ion_kind.h"

namespace velmora {

struct PlainIons;

enum class LabelKind : uint8_t {
  kIon,                     // a theoretical ion of PlainIons
  kReporter,                // text + key: a reporter ion or its charged label group
  kPrecursorLessReporter,   // "p-RP" + key + variant + charge mark
};

struct PeakLabel {
  uint32_t next = 0;  // the peak's next label; 0 ends the list
  LabelKind kind = LabelKind::kIon;
  uint8_t isotope = 0;        // 0: the ion's own peak; k: its k-th isotope peak
  bool charge_shown = false;  // the label writes "^" and the charge
  IonKind ion;
  std::string_view text, key, variant, mark;
  double deviation = 0.0;
};

// The labels of a record's peaks: one array in the order they were made, each peak's labels
// linked in that order, so that a label can be appended to any peak at any time.
template <class Label>
struct LabelLists {
  std::vector<Label> labels;  // labels[0] is unused, so that 0 can end a list
  std::vector<uint32_t> head, tail;

  void reset(size_t peaks) {
    labels.resize(1);
    head.assign(peaks, 0);
    tail.assign(peaks, 0);
  }
  void add(size_t peak, const Label& label) {
    checkBudget(labels.size(), kMaxLabelsPerRecord, "labels");
    const auto at = static_cast<uint32_t>(labels.size());
    labels.push_back(label);
    labels.back().next = 0;
    if (tail[peak]) labels[tail[peak]].next = at;
    else head[peak] = at;
    tail[peak] = at;
  }
  bool empty(size_t peak) const { return head[peak] == 0; }

  // The labels of one peak as written: "?" when it has none, else each label's text made by
  // `append`, joined by commas.
  template <class Append>
  void appendText(std::string& out, size_t peak, Append&& append) const {
    if (empty(peak)) {
      out += '?';
      return;
    }
    for (uint32_t at = head[peak]; at != 0; at = labels[at].next) {
      if (at != head[peak]) out += ',';
      append(labels[at]);
    }
  }
};

using PeakLabels = LabelLists<PeakLabel>;

// The text of one label: name, charge part, isotope part, "/" and the deviation with one
// decimal, and the unit.
void appendLabelText(std::string& out, const PlainIons& ions, const PeakLabel& label,
                     std::string_view unit);
// The deviation part of a label ("/%.1f" and the unit).
void appendDeviation(std::string& out, double d, std::string_view unit);
// The end of every label's text, both paths: "^z" when the label shows its charge, the
// isotope part ("+i", "+2i") and the deviation.
void appendLabelEnd(std::string& out, const PeakLabel& label, int charge, std::string_view unit);

}  // namespace velmora
