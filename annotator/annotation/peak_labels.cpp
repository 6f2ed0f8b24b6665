#include "annotation/peak_labels.h"


#include "ions/plain_ions.h"
#include "core/numbers.h"

namespace velmora {

void appendDeviation(std::string& out, double d, std::string_view unit) {
  out += '/';
  appendFixed(out, d, 1);
  out += unit;
}

void appendLabelText(std::string& out, const PlainIons& ions, const PeakLabel& label,
                     std::string_view unit) {
  switch (label.kind) {
    case LabelKind::kIon:
      if (label.ion.family == IonFamily::kInternal) out += "Int/";
      ions.appendName(out, label.ion);
      break;
    case LabelKind::kReporter:
      out += label.text;
      out += label.key;
      break;
    case LabelKind::kPrecursorLessReporter:
      out += "p-RP";
      out += label.key;
      out += label.variant;
      out += label.mark;
      break;
  }
  // Only ion labels show their charge.
  appendLabelEnd(out, label, label.ion.charge, unit);
}

void appendLabelEnd(std::string& out, const PeakLabel& label, int charge, std::string_view unit) {
  if (label.charge_shown) {
    out += '^';
    out += std::to_string(charge);
  }
  if (label.isotope == 1) {
    out += "+i";
  } else if (label.isotope > 1) {
    out += '+';
    out += std::to_string(label.isotope);
    out += 'i';
  }
  appendDeviation(out, label.deviation, unit);
}

}  // namespace velmora
