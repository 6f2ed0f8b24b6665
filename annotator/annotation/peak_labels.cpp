#include "annotation/peak_labels.h"

#include <charconv>
#include <cstdio>

#include "ions/plain_ions.h"

namespace velmora {

void appendDeviation(std::string& out, double d, std::string_view unit) {
  // to_chars with a precision writes exactly what printf's "%.1f" writes.
  char buf[64];
  buf[0] = '/';
  auto [end, ec] = std::to_chars(buf + 1, buf + sizeof buf, d, std::chars_format::fixed, 1);
  if (ec != std::errc()) {
    const int n = std::snprintf(buf, sizeof buf, "/%.1f", d);
    end = buf + (n < 0 ? 0 : std::min<int>(n, sizeof buf - 1));
  }
  out.append(buf, end);
  out += unit;
}

void appendLabelText(std::string& out, const PlainIons& ions, const PeakLabel& label,
                     std::string_view unit) {
  switch (label.kind) {
    case LabelKind::kIon:
      if (label.ion.family == IonFamily::kInternal) out += "Int/";
      ions.appendName(out, label.ion);
      if (label.charge_shown) {
        out += '^';
        out += std::to_string(label.ion.charge);
      }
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
