/*
 * Builds mzSpecLib text by appending to a string the caller owns; no file is opened or written
 * here. The body builder does most of the work: it sorts the record's Comment fields into known
 * terms, proteins, statistics and leftovers, then emits spectrum attributes, analyte,
 * interpretation and peaks in that order. One group counter runs through the spectrum attributes,
 * while the protein groups count from 1 again. Peptidoform and peak labels are taken from the
 * plain or glyco scratch passed in, which must belong to the same record. The blocks class puts
 * the file header and running keys around finished bodies.
 */
#include "annotation/mzspeclib_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <vector>

#include "annotation/analyte_notation.h"
#include "annotation/glyco_annotation.h"
#include "annotation/mzpaf_label.h"
#include "annotation/plain_annotation.h"
#include "chemistry/annotator_context.h"
#include "library/comment_fields.h"
#include "core/numbers.h"
#include "ions/glycan_compositions.h"
#include "library/spectrum_record.h"

namespace velmora {

namespace {

std::string shortest(double v) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

// The statistics of the record's Comment as (key, value) pairs; quoted values lose their quotes.
std::vector<std::pair<std::string, std::string>> statisticPairs(const SpectrumRecord& r) {
  std::string_view text = r.comment_statistics;
  // Statistics added to the record stand in only when the Comment has none of its own.
  if (text.empty() && !r.added_comment_line.empty()) {
    text = r.added_comment_line;
    // Drops the text up to and including the first colon. Without a colon, find gives npos and
    // npos + 1 wraps to 0, so nothing is removed.
    text.remove_prefix(text.find(':') + 1);
  }
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = 0;
  // Each round reads one pair and leaves i just behind it: A=1 B="x y" gives (A, 1) and (B, x y).
  // Trailing text without '=' ends the scan.
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) break;
    const std::string key(text.substr(i, eq - i));
    size_t end = eq + 1;
    std::string value;
    if (end < text.size() && text[end] == '"') {
      // A quoted value may contain blanks. If the closing quote is missing, the rest of the text
      // becomes the value and the loop ends.
      const size_t close = text.find('"', end + 1);
      value = std::string(text.substr(end + 1, close == std::string_view::npos ? text.npos : close - end - 1));
      end = close == std::string_view::npos ? text.size() : close + 1;
    } else {
      const size_t blank = text.find(' ', end);
      value = std::string(text.substr(end, blank == std::string_view::npos ? text.npos : blank - end));
      end = blank == std::string_view::npos ? text.size() : blank;
    }
    if (key != "Mods" && key != "Theo_mz") out.emplace_back(key, value);
    i = end;
  }
  return out;
}

// The PSI-MS term of a statistic, or null for an "other attribute".
const char* statisticTerm(const std::string& key) {
  // The longer prefix must be tested first, because every key starting with "Unassigned_all_" also
  // starts with "Unassigned_".
  if (key.rfind("Unassigned_all_", 0) == 0) return "MS:1003079|total unassigned intensity fraction";
  if (key.rfind("Unassigned_", 0) == 0) return "MS:1003080|top 20 peak unassigned intensity fraction";
  return nullptr;
}

// The first two blank- or tab-separated fields of a peak line.
// The decimal number a field begins with, as the reader takes it ("145.0982x" reads as
// 145.0982): sign, digits, a point and digits, an exponent. Empty when it begins with none.
std::string_view leadingDecimal(std::string_view field) {
  size_t i = 0;
  // Moves the shared position i past a run of digits and tells whether there was at least one.
  const auto digits = [&] {
    const size_t from = i;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
    return i > from;
  };
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  bool any = digits();
  if (i < field.size() && field[i] == '.') {
    ++i;
    // digits() stands first so that it always runs. With the operands swapped, a digit before the
    // point would short-circuit the call and "145.0982" would be cut to "145.".
    any = digits() || any;
  }
  if (!any) return {};
  const size_t mantissa = i;
  if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
    ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    // An exponent mark with no digits after it is not part of the number: "12e+" goes back to
    // "12".
    if (!digits()) i = mantissa;
  }
  return field.substr(0, i);
}

// The m/z and intensity of a peak line as written in the library, each only as far as it is a
// number: the text after a number is no part of it in the mzSpecLib file. A number beyond the
// range of a double (1e999), which reads as infinite, and a field with no number are written 0.
void appendPeakFields(std::string& out, std::string_view line) {
  for (int field = 0; field < 2; ++field) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const size_t end = line.find_first_of(" \t");
    const std::string_view number = leadingDecimal(line.substr(0, end));
    // strtod needs a terminated string, which a view into the line does not guarantee, hence the
    // copy. The value serves only for the finite test; the characters written are those of the
    // library, so "100.10" keeps its last zero.
    const bool finite = !number.empty() && std::isfinite(std::strtod(std::string(number).c_str(), nullptr));
    out += finite ? number : std::string_view("0");
    out += '\t';
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  }
}

void appendOtherAttribute(std::string& out, int& group, std::string_view key, std::string_view value) {
  // An attribute has a name and a value: a Comment field without either ("Note=") has none.
  if (key.empty() || value.empty()) return;
  // The number is taken only once the pair is known to be written, so skipped attributes leave no
  // gap. With group at 2, name and value both carry [3], which is what ties them together.
  const std::string g = "[" + std::to_string(++group) + "]";
  out += g + "MS:1003275|other attribute name=";
  appendCleanText(out, key);
  out += "\n" + g + "MS:1003276|other attribute value=";
  appendCleanText(out, value);
  out += '\n';
}

// Only kWritten means that text was appended. With the other two the output is untouched, so the
// caller can drop the field with a warning (kNotFinite) or still write it as a named attribute
// (kOther).
enum class Metadata { kWritten, kNotFinite, kOther };

// A number with a unit term in a group of its own.
void appendWithUnit(std::string& out, int& group, const char* term, double value, const char* unit) {
  const std::string g = "[" + std::to_string(++group) + "]";
  out += g + term + "=" + shortest(value) + "\n" + g + "UO:0000000|unit=" + unit + "\n";
}

// The instruments of NIST-style "Inst=" values by their mass analysers.
struct InstrumentRow {
  // Compared with the whole value, case included.
  std::string_view inst;
  std::initializer_list<const char*> analysers;
};

// Writes a known field with its PSI-MS term; kOther when the value does not fit the term.
Metadata appendMetadata(std::string& out, int& group, CommentKey kind, std::string_view value) {
  const NumberText n = readNumber(value);
  if (n.kind == NumberText::Kind::kNotFinite &&
      (kind == CommentKey::kIrt || kind == CommentKey::kRetentionTime ||
       kind == CommentKey::kCollisionEnergy || kind == CommentKey::kNormalisedEnergy ||
       kind == CommentKey::kHcdEnergy))
    return Metadata::kNotFinite;
  const bool number = n.kind == NumberText::Kind::kFinite;
  switch (kind) {
    case CommentKey::kIrt:
      if (!number || !n.unit.empty()) return Metadata::kOther;
      out += "MS:1000896|normalized retention time=" + shortest(n.value) + "\n";
      return Metadata::kWritten;
    case CommentKey::kRetentionTime: {
      const NumberText seconds = retentionSeconds(value);
      if (seconds.kind != NumberText::Kind::kFinite) return Metadata::kOther;
      appendWithUnit(out, group, "MS:1000894|retention time", seconds.value, "UO:0000010|second");
      return Metadata::kWritten;
    }
    case CommentKey::kCollisionEnergy:
    case CommentKey::kHcdEnergy:
      // "HCD=31.9%": the normalised energy of a beam-type dissociation.
      if (number && kind == CommentKey::kHcdEnergy && n.unit == "%") {
        out += "MS:1000138|normalized collision energy=" + shortest(n.value) + "\n";
        out += "MS:1000044|dissociation method=MS:1000422|beam-type collision-induced dissociation\n";
        return Metadata::kWritten;
      }
      // A bare number is written as one ungrouped line; a number in eV needs a group to bind it to
      // its unit line.
      if (!number || !(n.unit.empty() || n.unit == "eV" || n.unit == "ev")) return Metadata::kOther;
      if (n.unit.empty())
        out += "MS:1000045|collision energy=" + shortest(n.value) + "\n";
      else
        appendWithUnit(out, group, "MS:1000045|collision energy", n.value, "UO:0000266|electronvolt");
      if (kind == CommentKey::kHcdEnergy)
        out += "MS:1000044|dissociation method=MS:1000422|beam-type collision-induced dissociation\n";
      return Metadata::kWritten;
    case CommentKey::kNormalisedEnergy:
      if (!number || !(n.unit.empty() || n.unit == "%")) return Metadata::kOther;
      out += "MS:1000138|normalized collision energy=" + shortest(n.value) + "\n";
      return Metadata::kWritten;
    case CommentKey::kInstrument: {
      static const InstrumentRow kInstruments[] = {
          {"it", {"MS:1000264|ion trap"}},
          {"qtof", {"MS:1000081|quadrupole", "MS:1000084|time-of-flight"}},
          {"tof", {"MS:1000084|time-of-flight"}},
          {"orbitrap", {"MS:1000484|orbitrap"}},
          {"ft", {"MS:1000079|fourier transform ion cyclotron resonance mass spectrometer"}},
      };
      for (const InstrumentRow& row : kInstruments)
        if (row.inst == value) {
          // One line per analyser, so "qtof" gives two: quadrupole, then time-of-flight.
          for (const char* analyser : row.analysers)
            out += std::string("MS:1000443|mass analyzer type=") + analyser + "\n";
          return Metadata::kWritten;
        }
      return Metadata::kOther;
    }
    case CommentKey::kScan: {
      // The upper bound lies below 2^53, up to which a double holds every whole number exactly,
      // and it keeps the cast to long long in range.
      if (!number || !n.unit.empty() || n.value < 0 || n.value != std::floor(n.value) || n.value > 9e15)
        return Metadata::kOther;
      out += "MS:1003057|scan number=" + std::to_string(static_cast<long long>(n.value)) + "\n";
      return Metadata::kWritten;
    }
    case CommentKey::kSourceFile:
      if (value.empty()) return Metadata::kOther;
      out += "MS:1003203|constituent spectrum file=";
      appendCleanText(out, value);
      out += '\n';
      return Metadata::kWritten;
    default:
      return Metadata::kOther;
  }
}

}  // namespace

void appendMzSpecLibHeader(std::string& out, std::string_view library_name) {
  out += "<mzSpecLib>\nMS:1003186|library format version=1.0\nMS:1003188|library name=";
  appendCleanText(out, library_name);
  out += '\n';
}

std::string proformaIon(const SpectrumRecord& r, const AnnotatorContext& ctx,
                        const PlainScratch* plain, const GlycoScratch* glyco) {
  return notateAnalyte(r, ctx, plain, glyco).proforma + "/" + std::to_string(r.charge);
}

void appendMzSpecLibRecord(std::string& out, const SpectrumRecord& r, AnnotatorContext& ctx,
                           int64_t key, const PlainScratch* plain, const GlycoScratch* glyco) {
  out += "<Spectrum=" + std::to_string(key) + ">\n";
  appendMzSpecLibBody(out, r, ctx, plain, glyco);
}

void appendMzSpecLibBody(std::string& out, const SpectrumRecord& r, AnnotatorContext& ctx,
                         const PlainScratch* plain, const GlycoScratch* glyco) {
  std::string_view name = r.header_lines.empty() ? std::string_view() : r.header_lines[0];
  if (name.rfind("Name: ", 0) == 0) name.remove_prefix(6);
  out += "MS:1003061|library spectrum name=";
  appendCleanText(out, name);
  out += '\n';
  // comment_line_index counts from 1, and 0 or less means the record has no Comment line.
  const std::vector<CommentField> fields =
      r.comment_line_index > 0
          ? commentFields(r.header_lines[static_cast<size_t>(r.comment_line_index - 1)])
          : std::vector<CommentField>{};
  // A finite precursor of zero or below is left out without a warning; only a non-finite one is
  // logged.
  if (std::isfinite(r.precursor_mz) && r.precursor_mz > 0.0)
    out += "MS:1003208|experimental precursor monoisotopic m/z=" + shortest(r.precursor_mz) + "\n";
  else if (!std::isfinite(r.precursor_mz))
    for (const CommentField& f : fields)
      if (commentKey(f.key) == CommentKey::kPrecursor) logMessage(ctx, notFiniteWarning(r.comment_line_number, f, ctx.mzspeclib_path));
  out += "MS:1000041|charge state=" + std::to_string(r.charge) + "\n";
  out += "MS:1003059|number of peaks=" + std::to_string(r.peaks.size()) + "\n";
  int group = 0;
  const auto statistics = statisticPairs(r);
  // Points into fields, which is const and outlives this list, so the pointers stay valid.
  std::vector<const CommentField*> others;
  std::vector<ProteinText> proteins;
  for (const CommentField& f : fields) {
    const CommentKey kind = commentKey(f.key);
    if (kind == CommentKey::kPrecursor || kind == CommentKey::kModifications) continue;
    if (kind == CommentKey::kProtein) {
      for (const ProteinText& p : proteinsOf(f.value)) proteins.push_back(p);
      continue;
    }
    switch (appendMetadata(out, group, kind, f.value)) {
      case Metadata::kWritten:
        break;
      case Metadata::kNotFinite:
        logMessage(ctx, notFiniteWarning(r.comment_line_number, f, ctx.mzspeclib_path));
        break;
      case Metadata::kOther: {
        // Statistics are written from their pairs further down, so a field with the same key must
        // not be kept here or it would appear twice. Theo_mz is named separately because
        // statisticPairs leaves it out.
        const bool statistic = f.key == "Theo_mz" ||
                               std::any_of(statistics.begin(), statistics.end(),
                                           [&](const auto& pair) { return pair.first == f.key; });
        if (!statistic) others.push_back(&f);
        break;
      }
    }
  }
  for (const auto& [k, value] : statistics) {
    // A figure made of a precursor m/z that is no number (warned about above) is left out too.
    if (readNumber(value).kind == NumberText::Kind::kNotFinite) continue;
    if (const char* term = statisticTerm(k)) {
      out += std::string(term) + "=" + value + "\n";
      continue;
    }
    appendOtherAttribute(out, group, k, value);
  }
  for (const CommentField* f : others) appendOtherAttribute(out, group, f->key, f->value);
  out += "<Analyte=1>\nMS:1003270|proforma peptidoform ion notation=" +
         proformaIon(r, ctx, plain, glyco) + "\n";
  out += "MS:1000041|charge state=" + std::to_string(r.charge) + "\n";
  out += "MS:1003053|theoretical monoisotopic m/z=";
  appendFixed(out, r.theo_precursor_mz, 4);
  out += '\n';
  // Each protein a group of its own: its accession and, where the library gives it, its name.
  int protein_group = 0;
  for (const ProteinText& p : proteins) {
    // A lone protein without a name is a single line with nothing to tie together, so it gets no
    // group.
    if (p.name.empty() && proteins.size() == 1) {
      out += "MS:1000885|protein accession=";
      appendCleanText(out, p.accession);
      out += '\n';
      continue;
    }
    const std::string g = "[" + std::to_string(++protein_group) + "]";
    out += g + "MS:1000885|protein accession=";
    appendCleanText(out, p.accession);
    out += '\n';
    if (!p.name.empty()) {
      out += g + "MS:1000886|protein name=";
      appendCleanText(out, p.name);
      out += '\n';
    }
  }
  // The text ends in a newline on every path to here, and the next literal begins with one;
  // removing it avoids a blank line before the interpretation.
  out.pop_back();
  out += "\n<Interpretation=1>\nMS:1003163|analyte mixture members=1\n<Peaks>\n";
  const MzpafSettings settings = mzpafSettings(ctx);
  // The same index picks the peak in the record and in the scratch, so both must hold the peaks in
  // the same order. The plain scratch wins if both are given.
  for (size_t i = 0; i < r.peaks.size(); ++i) {
    appendPeakFields(out, r.peaks[i].line_text);
    if (plain)
      appendMzpafPeak(out, *plain, i, r.peaks[i].peak_mz, settings);
    else if (glyco)
      appendMzpafPeak(out, *glyco, i, r.peaks[i].peak_mz, settings);
    else
      out += '?';
    out += '\n';
  }
  // The blank line closes the block and separates it from the next.
  out += '\n';
}

MzSpecLibBlocks::MzSpecLibBlocks(std::string_view path) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
  std::string_view stem = path.substr(path.rfind('/') + 1);
  // Each ending is tried once, in this order, so "runs/lib.mzSpecLib.gz" loses ".gz" and then
  // ".mzSpecLib", leaving "lib". A name that consists of an ending alone is kept.
  for (std::string_view ext : {".gz", ".txt", ".mzSpecLib", ".mzspeclib"})
    if (stem.size() > ext.size() && stem.ends_with(ext)) stem.remove_suffix(ext.size());
  name_ = stem;
}

void MzSpecLibBlocks::add(std::string_view body, std::string& text) {
  // The header depends on the count alone. After cutTo(0) the next call writes it again, so the
  // caller must also have discarded the earlier text.
  if (count_ == 0) appendMzSpecLibHeader(text, name_);
  text += "<Spectrum=";
  text += std::to_string(++count_);
  text += ">\n";
  text += body;
}

}  // namespace velmora
