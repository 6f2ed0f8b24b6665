/*
 * Builds the written text of one peak label and appends it to the caller's string. The name part
 * depends on the label's kind; the charge, isotope and deviation parts then come from one shared
 * ending, so every kind ends alike. That ending has a quick path and a piecewise path, which must
 * put the parts in the same order.
 */
#include "annotation/peak_labels.h"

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
  // Made backwards in one buffer, the unit first, and appended at once; a deviation beyond the
  // quick writing, or an unusual unit, is written piece by piece.
  constexpr size_t kUnitMax = 8;
  // Room for the longest ending: 8 for the unit, 1 for the slash, 5 for "+255i" and 12 for
  // "^-2147483648" leave 38 characters for the deviation.
  char text[64];
  char* const end = text + sizeof text;
  char* p = end - unit.size();
  char* const deviation = unit.size() <= kUnitMax ? fixedBefore(p, label.deviation, 1) : nullptr;
  // Nothing has been appended to `out` yet, so the piecewise path can start from the charge.
  if (!deviation) {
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
    return;
  }
  std::memcpy(p, unit.data(), unit.size());
  p = deviation;
  *--p = '/';
  // Small counts, written backwards digit by digit.
  const auto digits_before = [&p](unsigned n) {
    // Tests after writing, so that 0 still gives one digit.
    do {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
  };
  if (label.isotope == 1) {
    *--p = 'i';
    *--p = '+';
  } else if (label.isotope > 1) {
    *--p = 'i';
    digits_before(label.isotope);
    *--p = '+';
  }
  if (label.charge_shown) {
    // The digits go in without a sign; the minus, written after them, lands in front: -2 gives
    // "^-2".
    digits_before(static_cast<unsigned>(charge < 0 ? -static_cast<long>(charge) : charge));
    if (charge < 0) *--p = '-';
    *--p = '^';
  }
  out.append(p, static_cast<size_t>(end - p));
}

}  // namespace velmora
