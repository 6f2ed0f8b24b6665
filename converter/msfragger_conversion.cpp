/*
 * Turns the rows of an MSFragger result table into MSP records. Column numbers are resolved once
 * from the header; then each row passes a chain of checks, and the first that fails decides its
 * fate and ends its work. A row that passes has its modifications put into the record name and its
 * indexed spectrum attached as peaks. The spectrum index in the job must be filled before rows are
 * converted, since rows look their scan up there. Rows see the job as const, and what they find
 * travels back in their RowOutcome.
 */
#include "msfragger_conversion.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "assigned_modifications.h"
#include "column_map.h"
#include "conversion_files.h"
#include "conversion_report.h"
#include "line_reader.h"
#include "mgf_index.h"
#include "msp_output.h"
#include "name_tables.h"
#include "row_pipeline.h"
#include "text_fields.h"

namespace trascon {

namespace {

struct MSFraggerColumns {
  // Zero-based cell numbers; cell() reads a negative one as an empty text, so an absent column
  // needs no check where it is used.
  int spectrum, peptide, charge, retention, calculated_mz, delta_mass, score, probability,
      missed_cleavages, assigned_mods, observed_mods, total_glycan, protein;
  std::size_t header_size;
  int last_used;  // the highest column a record takes a cell from
};

MSFraggerColumns resolveMSFraggerColumns(const std::vector<std::string>& header) {
  MSFraggerColumns c{};
  c.spectrum = resolveColumn(header, {"Spectrum"}, 0);
  c.peptide = resolveColumn(header, {"Peptide"}, 2);
  c.charge = resolveColumn(header, {"Charge"}, 5);
  c.retention = resolveColumn(header, {"Retention"}, 6);
  c.calculated_mz = resolveColumn(header, {"Calculated M/Z"}, 12);
  c.delta_mass = resolveColumn(header, {"Delta Mass"}, 13);
  c.score = resolveColumn(header, {"Hyperscore"}, 15);
  c.probability = resolveColumn(header, {"PeptideProphet Probability", "Probability"}, 17);
  c.missed_cleavages = resolveColumn(header, {"Number of Missed Cleavages"}, 19);
  c.assigned_mods = resolveColumn(header, {"Assigned Modifications"}, 23);
  c.observed_mods = resolveColumn(header, {"Observed Modifications"}, 24);
  c.total_glycan = resolveColumn(header, {"Total Glycan Composition"}, -1);
  c.protein = resolveColumn(header, {"Protein"}, 26);
  c.header_size = header.size();
  // startRow gets this next to the row's and the header's cell counts, so a column added to the
  // struct belongs in this list too.
  c.last_used = std::max({c.spectrum, c.peptide, c.charge, c.retention, c.calculated_mz, c.delta_mass, c.score,
                          c.probability, c.missed_cleavages, c.assigned_mods, c.observed_mods, c.total_glycan,
                          c.protein});
  return c;
}

// Returns a reference, hence the static empty string: it outlives the call. The other results live
// no longer than the row's fields.
const std::string& cell(const std::vector<std::string>& fields, int column) {
  static const std::string empty;
  return column < 0 ? empty : fieldAt(fields, static_cast<std::size_t>(column));
}

bool namesGlycanUnit(const ConverterJob& job, const std::string& text) {
  for (const auto& [pattern, code] : job.msfragger_glycan_units)
    if (contains(text, pattern)) return true;
  return false;
}

// One glycan group per entry that holds a unit count in parentheses, and the mass of each.
void addGlycanGroups(const ConverterJob& job, const std::string& text, long long site,
                     std::vector<std::string>& groups, std::vector<double>& masses) {
  for (const std::string& entry : splitText(text, ',')) {
    if (!contains(entry, "(") || !contains(entry, ")")) continue;
    std::map<std::string, long long> composition;
    // Splitting at the closing parenthesis leaves name and count together: "HexNAc(2)Hex(5)" gives
    // "HexNAc(2" and "Hex(5". The table's keys keep the opening parenthesis, so "HexNAc(" is
    // looked up with count 2. Text after the last parenthesis holds no "(" and is skipped.
    for (const std::string& part : splitText(entry, ')')) {
      std::size_t open = part.find('(');
      if (open == std::string::npos) continue;
      auto unit = job.msfragger_glycan_units.find(part.substr(0, open + 1));
      if (unit == job.msfragger_glycan_units.end()) continue;
      const std::string count_text = part.substr(open + 1);
      // A decimal point means the parentheses hold a mass, not a count: "Hex(162.05)" is one unit,
      // where the leading integer would make it 162.
      const long long count = contains(count_text, ".") ? 1 : leadingInteger(count_text);
      // A unit counted zero times is absent; written without a count it would read as one.
      if (count > 0) composition[unit->second] = count;
    }
    // A unit without a known mass adds nothing. Two units of 203.0794 give 406.1588.
    double mass = 0;
    for (const auto& [code, count] : composition) {
      auto unit_mass = job.glycan_unit_masses.find(code);
      if (unit_mass != job.glycan_unit_masses.end()) mass += static_cast<double>(count) * unit_mass->second;
    }
    // Group and mass are pushed together, so both lists keep the same order and length.
    groups.push_back(formatGlycanGroup(job, site, composition));
    masses.push_back(mass);
  }
}

}  // namespace

// Only an ending is replaced: "a.tsv" becomes "a.msp", while "a.tsv.txt" becomes "a.tsv.txt.msp".
std::string msfraggerOutputPath(const std::string& input_path) {
  std::size_t pos = input_path.find(".tsv");
  if (pos != std::string::npos && pos + 4 == input_path.size()) return input_path.substr(0, pos) + ".msp";
  return input_path + ".msp";
}

// Glycans come from the total glycan cell, or from the observed modifications when that cell is
// empty. Observed entries are tried as substitutions only when no glycan group can be placed,
// either because no unit is named or because the peptide has no N.
MSFraggerModText msfraggerModText(const ConverterJob& job, const std::string& peptide,
                                  const std::string& assigned, const std::string& observed,
                                  const std::string& total_glycan) {
  std::vector<std::string> later_groups;
  std::vector<double> glycan_masses;
  const std::string observed_text = removeChar(observed, ' ');
  const std::string glycan_text = total_glycan.empty() ? observed_text : removeChar(total_glycan, ' ');
  // The glycan site is the first N, counted from 0: in "AANGT" it is 2. Every glycan entry of the
  // row gets this same site.
  const std::size_t first_n = peptide.find('N');
  if (!glycan_text.empty() && namesGlycanUnit(job, glycan_text) && first_n != std::string::npos) {
    addGlycanGroups(job, glycan_text, static_cast<long long>(first_n), later_groups, glycan_masses);
  } else if (!observed_text.empty() && !contains(observed_text, "Label:")) {
    for (const std::string& entry : splitText(observed_text, ',')) {
      for (const auto& [pattern, written] : job.msfragger_substitutions) {
        if (!contains(entry, pattern)) continue;
        // The first letter of the written form is the residue it belongs to, and the group goes to
        // the first such residue in the peptide. Without one, no group is added.
        std::size_t residue = peptide.find(written[0]);
        if (residue != std::string::npos)
          later_groups.push_back(formatModGroup(static_cast<long long>(residue), written));
      }
    }
  }

  // Needs the glycan masses, so it runs after the glycans are read, although its groups stand
  // first in the text.
  AssignedMods assigned_mods = translateAssignedMods(job, peptide, assigned, glycan_masses);
  std::vector<std::string> groups = std::move(assigned_mods.groups);
  groups.insert(groups.end(), later_groups.begin(), later_groups.end());
  return {formatModText(groups), std::move(assigned_mods.off_residue), std::move(assigned_mods.unknown)};
}

namespace {

RowOutcome convertMSFraggerRow(const ConverterJob& job, const MSFraggerColumns& col, const std::string& line,
                               long long line_number, SpectrumReader& reader) {
  const std::vector<std::string> fields = rowCells(line);
  const std::string& spectrum_name = cell(fields, col.spectrum);
  // The field count is judged before any other cell is used.
  RowOutcome out = startRow(line_number, spectrum_name, fields.size(), col.header_size, col.last_used);
  if (out.fate == RowFate::kFieldCount) return out;
  // "run1.1234.1234.2" gives raw file "run1" and scan 1234. The index is keyed by the same two
  // parts, so both sides must cut the name alike.
  const std::size_t dot = spectrum_name.find('.');
  const std::string raw_file = spectrum_name.substr(0, dot);
  const long long scan =
      dot == std::string::npos ? 0 : leadingInteger(std::string_view(spectrum_name).substr(dot + 1));
  if (!isIndexed(job, raw_file, scan)) return leftOut(RowFate::kNoSpectrum, spectrum_name);
  // A score equal to the threshold stays in. This and the index lookup come before the spectrum is
  // read, which spares file access for rows left out anyway.
  if (job.score_threshold > leadingDecimal(cell(fields, col.score)))
    return leftOut(RowFate::kBelowThreshold, spectrum_name);

  const std::string& charge = cell(fields, col.charge);
  const std::string& observed = cell(fields, col.observed_mods);
  const std::string& peptide = cell(fields, col.peptide);
  MSFraggerModText mods = msfraggerModText(job, peptide, cell(fields, col.assigned_mods), observed,
                                           cell(fields, col.total_glycan));

  IndexedSpectrum spectrum = readIndexedSpectrum(job, reader, raw_file, scan, Engine::MSFragger);
  if (!spectrum.complete) {
    // Without a read error the spectrum's block ended early; with one, the reason goes into the
    // message.
    out.fate = spectrum.read_error.empty() ? RowFate::kIncompleteSpectrum : RowFate::kUnreadableSpectrum;
    if (!spectrum.read_error.empty())
      out.messages = unreadableSpectrumText(line_number, spectrum_name, spectrum);
    return out;
  }
  out.messages = nameFieldsProblem(line_number, spectrum_name, peptide, charge);
  if (!out.messages.empty()) {
    out.fate = RowFate::kUnusableNameFields;
    return out;
  }
  // The charge is a whole number other than 0 here, so the mass shift always divides.
  double precursor = leadingDecimal(cell(fields, col.calculated_mz));
  // The delta is a mass and the precursor an m/z, hence the division: 800.5 with a delta of 1216.4
  // at charge 2 gives 800.5 + 608.2 = 1408.7.
  if (!observed.empty() && !contains(observed, "Label:"))
    precursor += leadingDecimal(cell(fields, col.delta_mass)) / static_cast<double>(leadingInteger(charge));
  // A record without one of its modifications would be a wrong library entry.
  out.unknown = std::move(mods.unknown);
  for (const std::string& entry : mods.off_residue)
    out.messages += rowName(line_number, spectrum_name) + ": modification " + entry + " names no residue of " +
                    peptide + "; the row is not written.\n";
  // Tested before the unknown modifications, so a row with both gets this fate; its unknown ones
  // are still handed back in the outcome.
  if (!mods.off_residue.empty()) {
    out.fate = RowFate::kModificationOffResidue;
    return out;
  }
  if (!out.unknown.empty()) {
    out.fate = RowFate::kUnknownModification;
    return out;
  }
  out.messages += droppedPeakLinesText(line_number, spectrum_name, spectrum);

  // The PEPMASS text brings its own leading blank, so none is written before it and an empty one
  // leaves no gap.
  setRecord(out, peptide + "/" + charge + "_" + mods.text,
            "Parent=" + formatPrecursorMz(precursor) + " Calculated_M/Z=" + cell(fields, col.calculated_mz) +
                " Delta_Mass=" + cell(fields, col.delta_mass) + " scan=" + std::to_string(scan) +
                spectrum.pepmass_text + " RT=" + cell(fields, col.retention) + " Proteins=\"" +
                cell(fields, col.protein) + "\" Hyperscore=" + cell(fields, col.score) +
                " PeptideProphet_Probability=" + cell(fields, col.probability) +
                " Number_of_Missed_Cleavages=" + cell(fields, col.missed_cleavages) +
                " Assigned_Modifications=\"" + cell(fields, col.assigned_mods) +
                "\" Observed_Modifications=\"" + observed + "\"",
            spectrum);
  return out;
}

}  // namespace

int convertMSFragger(ConverterJob& job, MspOutput& output, MspOutput* not_written) {
  LineReader table(job.input_path);
  std::vector<std::string> header;
  if (!startConversion(job, output, table, header)) return 0;
  // The position is checked here as well as the name, so a table with Peptide elsewhere is refused
  // before any row is converted.
  if (fieldAt(header, 2) != "Peptide") {
    *job.console << job.input_path << ": column 3 of its header is \"" << fieldAt(header, 2)
                 << "\", not Peptide as in an MSFragger table; the conversion stopped.\n";
    return 0;
  }
  const MSFraggerColumns col = resolveMSFraggerColumns(header);
  // Cleared for each run, so a job used again does not carry over earlier totals.
  job.counts = {};
  job.unknown_mods.clear();
  // The row function holds the job and the columns by reference; the const view keeps it from
  // changing the job while rows are converted.
  return convertTable(job, output, table,
                      [&shared = std::as_const(job), &col](const std::string& line, long long line_number,
                                                           SpectrumReader& reader) {
                        return convertMSFraggerRow(shared, col, line, line_number, reader);
                      },
                      not_written);
}

int convertMSFragger(ConverterJob& job) {
  // The path is stored in the job before the output is made from it.
  job.output_path = msfraggerOutputPath(job.input_path);
  MspOutput output(job.output_path);
  return convertMSFragger(job, output, nullptr);
}

}  // namespace trascon
