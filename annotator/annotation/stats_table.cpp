/*
 * Turns one record's annotation results into a line of tab-separated text, and makes the header
 * those lines line up with. The column array fixes the order: the header is built from it in a
 * loop, while the row function writes its fields by hand in that same order, so the two must be
 * changed together. Records without figures get a line padded by the column count. Everything is
 * appended to the caller's string, and free text passes through one helper that keeps it inside
 * its field.
 */
#include "annotation/stats_table.h"

#include <cmath>

#include "annotation/mzspeclib_writer.h"
#include "annotation/record_quality.h"
#include "annotation/record_tally.h"
#include "core/numbers.h"
#include "chemistry/annotator_context.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

// The columns after the record number, in order; the precursor error's name ends in the unit.
constexpr const char* kColumns[] = {
    "name",          "peptide",        "charge",          "modifications",
    "glycan",        "precursor_mz",   "theoretical_mz",  "precursor_error_",
    "peaks",         "assigned_peaks", "assigned_intensity", "top20_unassigned",
    "b_ions",        "y_ions",         "backbone_coverage", "Y_ions",
    "Y_ladder_steps", "oxonium_ions",  "glycan_evidence", "filter",
    "warnings",      "set_aside"};
// 22 here; the header line has 23 fields because "record" comes first.
constexpr int kColumnCount = sizeof kColumns / sizeof kColumns[0];

// A text field: tabs and line ends would break the row, so they become blanks.
void appendText(std::string& out, std::string_view text) {
  for (char c : text) out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

// The Name line's value, without "Name: " and the line end.
std::string_view nameOf(std::string_view line) {
  if (line.substr(0, 6) == "Name: ") line.remove_prefix(6);
  // Stopping at the first line end lets a caller pass a whole record and still get only its first
  // line: "Name: GAGR/1\r\nComment: ..." gives "GAGR/1".
  const size_t end = line.find_first_of("\r\n");
  return end == std::string_view::npos ? line : line.substr(0, end);
}

// Names of the set bits, joined by commas.
template <class Name>
void appendNames(std::string& out, unsigned bits, int count, Name&& name) {
  bool first = true;
  // Bits at `count` or above are ignored. With bits 5 and count 3, the names of 0 and 2 are
  // written.
  for (int i = 0; i < count; ++i)
    if (bits & (1u << i)) {
      if (!first) out += ',';
      out += name(i);
      first = false;
    }
}

void appendWarnings(std::string& out, const RecordQuality& q) {
  bool first = true;
  auto add = [&](const char* text) {
    if (!first) out += ',';
    out += text;
    first = false;
  };
  if (q.warnings & kWarnPrecursor) {
    constexpr const char* kOffsets[] = {"precursor-13C+1", "precursor-13C+2", "precursor-13C+3"};
    // An offset of 2 picks "precursor-13C+2"; one outside 1 to 3, such as 0, would index past the
    // array and gets the general name instead.
    add(q.isotope_offset >= 1 && q.isotope_offset <= 3 ? kOffsets[q.isotope_offset - 1]
                                                       : "precursor-mz");
  }
  if (q.warnings & kWarnUnknownIon) add("unknown-ion");
  if (q.warnings & kWarnOther) add("other");
}

}  // namespace

std::string statsHeader(const RunSettings& ctx) {
  std::string out = "record";
  for (int i = 0; i < kColumnCount; ++i) {
    out += '\t';
    out += kColumns[i];
    // Index 7 is "precursor_error_"; a column inserted before it must move this number too.
    if (i == 7) out += ctx.tolerance.ppm ? "ppm" : "Da";
  }
  out += '\n';
  return out;
}

void appendStatsRow(std::string& out, const SpectrumRecord& r, const AnnotatorContext& ctx,
                    const PlainScratch* plain, const GlycoScratch* glyco, const RecordTally& tally, const RecordQuality& q) {
  // Written after a field even when that field is empty, so later values stay under their
  // headings.
  auto tab = [&] { out += '\t'; };
  auto number = [&](long long n) { out += std::to_string(n); };
  appendText(out, nameOf(r.header_lines.empty() ? std::string_view() : r.header_lines[0]));
  tab();
  appendText(out, r.sequence);
  tab();
  number(r.charge);
  tab();
  std::string proforma = proformaIon(r, ctx, plain, glyco);
  // Cuts at the last slash, so one earlier in the text stays.
  proforma.resize(proforma.rfind('/'));  // without the charge
  appendText(out, proforma);
  tab();
  bool first = true;
  for (const GlycanSite& site : r.glycan_sites) {
    if (!first) out += ';';
    appendText(out, std::string_view(site.name).substr(2));  // without "G:"
    first = false;
  }
  tab();
  // An m/z of zero counts as absent and leaves the field empty.
  if (r.precursor_mz != 0.0) appendFixed(out, r.precursor_mz, 4);
  tab();
  appendFixed(out, r.theo_precursor_mz, 4);
  tab();
  if (q.has_precursor_error) {
    // For ppm the limit below is 0.005, so -0.004 is written as zero.
    const int decimals = ctx.tolerance.ppm ? 2 : 4;
    // An error that rounds to zero is written without a sign.
    const double e = std::fabs(q.precursor_error) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : q.precursor_error;
    appendFixed(out, e, decimals);
  }
  tab();
  number(tally.peaks);
  tab();
  number(tally.assigned_peaks);
  tab();
  appendFixed(out, q.assigned_fraction, 4);
  tab();
  number(r.top_unassigned_count);
  tab();
  number(r.nterm_count);
  tab();
  number(r.cterm_count);
  tab();
  // Without cleavages the field stays empty, which keeps it distinct from a coverage of 0.
  if (q.cleavages > 0) appendFixed(out, coverageOf(q), 4);
  tab();
  if (q.glycopeptide) {
    number(q.y_ions);
    tab();
    number(q.ladder_steps);
    tab();
    number(q.oxonium_ions);
    tab();
    if (q.missing_evidence == 0) out += "clear";
    else appendNames(out, q.missing_evidence, kEvidenceCount, evidenceName);
  } else {
    // Three tabs stand for four empty glycan fields; the tabs around this branch close off the
    // first and last.
    out += "\t\t\t";
  }
  tab();
  if (q.failed == 0) out += "pass";
  else appendNames(out, q.failed, kFilterCount, filterName);
  tab();
  appendWarnings(out, q);
  // Opens the last column, set_aside, which stays empty for an annotated record.
  tab();
  out += '\n';
}

void appendSetAsideRow(std::string& out, long long number, std::string_view record, SetAside why) {
  out += std::to_string(number);
  out += '\t';
  appendText(out, nameOf(record));
  // Every column but the name and the reason is empty.
  out.append(static_cast<size_t>(kColumnCount - 1), '\t');
  out += why == SetAside::kFaulty ? "faulty" : "annotation-failed";
  out += '\n';
}

}  // namespace velmora
