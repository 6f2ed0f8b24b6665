#include "annotation/peak_labels.h"

#include <charconv>
#include <cstring>

#include "core/numbers.h"
#include "ions/plain_ions.h"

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
  // Made in one buffer and appended at once; a deviation beyond the quick writing, or an
  // unusual unit, is written piece by piece.
  char text[64];
  char* p = text;
  if (label.charge_shown) {
    *p++ = '^';
    p = std::to_chars(p, p + 12, charge).ptr;
  }
  if (label.isotope == 1) {
    *p++ = '+';
    *p++ = 'i';
  } else if (label.isotope > 1) {
    *p++ = '+';
    p = std::to_chars(p, p + 4, label.isotope).ptr;
    *p++ = 'i';
  }
  *p++ = '/';
  FixedBuffer buf;
  size_t length = 0;
  const char* deviation = fixedText(label.deviation, 1, buf, length);
  if (!deviation || unit.size() > 8) {
    out.append(text, static_cast<size_t>(p - text));
    appendFixed(out, label.deviation, 1);
    out += unit;
    return;
  }
  std::memcpy(p, deviation, length);
  p += length;
  std::memcpy(p, unit.data(), unit.size());
  p += unit.size();
  out.append(text, static_cast<size_t>(p - text));
}

}  // namespace velmora
