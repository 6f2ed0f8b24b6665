#include "pglyco_conversion.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "column_map.h"
#include "conversion_files.h"
#include "line_reader.h"
#include "mgf_index.h"
#include "msp_output.h"
#include "name_tables.h"
#include "row_pipeline.h"
#include "text_fields.h"

namespace trascon {

namespace {

struct PGlycoColumns {
  int spectrum, scan, retention, precursor_mz, charge, rank, peptide, mods, glycan, glycan_text, site,
      total_score, pep_score, gly_score, total_fdr, proteins;
  std::size_t header_size;
  int last_used;  // the highest column a record takes a cell from
};

PGlycoColumns resolvePGlycoColumns(const std::vector<std::string>& header) {
  PGlycoColumns c{};
  c.spectrum = resolveColumn(header, {"GlySpec"}, 0);
  c.scan = resolveColumn(header, {"Scan"}, 3);
  c.retention = resolveColumn(header, {"RT"}, 4);
  c.precursor_mz = resolveColumn(header, {"PrecursorMZ"}, 6);
  c.charge = resolveColumn(header, {"Charge"}, 7);
  c.rank = resolveColumn(header, {"Rank"}, 8);
  c.peptide = resolveColumn(header, {"Peptide"}, 9);
  c.mods = resolveColumn(header, {"Mod"}, 10);
  c.glycan = resolveColumnByPrefix(header, "Glycan(", 12);
  c.glycan_text = resolveColumn(header, {"GlycanComposition"}, 13);
  c.site = resolveColumn(header, {"GlySite"}, 18);
  c.total_score = resolveColumn(header, {"TotalScore"}, 19);
  c.pep_score = resolveColumn(header, {"PepScore"}, 20);
  c.gly_score = resolveColumn(header, {"GlyScore"}, 21);
  c.total_fdr = resolveColumn(header, {"TotalFDR"}, 35);
  c.proteins = resolveColumn(header, {"Proteins"}, 36);
  c.header_size = header.size();
  c.last_used = std::max({c.spectrum, c.scan, c.retention, c.precursor_mz, c.charge, c.rank, c.peptide, c.mods,
                          c.glycan, c.glycan_text, c.site, c.total_score, c.pep_score, c.gly_score, c.total_fdr,
                          c.proteins});
  return c;
}

const std::string& cell(const std::vector<std::string>& fields, int column) {
  return fieldAt(fields, static_cast<std::size_t>(column));
}

// Groups ordered by position as a number, then by text; a repeated group is written once.
using GroupSet = std::set<std::pair<long long, std::string>>;

}  // namespace

std::string pglycoOutputPath(const std::string& input_path) {
  std::size_t pos = input_path.find(".txt");
  if (pos != std::string::npos && pos + 4 == input_path.size()) return input_path.substr(0, pos) + ".msp";
  return input_path + ".msp";
}

// The 7 skipped characters are "Glycan(", and the list ends at the closing parenthesis.
// Glycan(N,H,A,F) maps index 0 to G, 1 to H, 2 to S and 3 to F. The map is cleared first, so units
// of an earlier table can not remain; after a failure it holds the codes before the unknown one.
int readGlycanUnits(ConverterJob& job, const std::string& glycan_header) {
  job.glycan_units_by_column.clear();
  std::string list = glycan_header.size() > 7 ? glycan_header.substr(7) : std::string();
  list = list.substr(0, list.find(')'));
  int k = 0;
  for (const std::string& code : splitText(list, ',')) {
    auto it = job.pglyco_glycan_codes.find(code);
    if (it == job.pglyco_glycan_codes.end()) {
      *job.console << code << "not found\n";
      return 0;
    }
    job.glycan_units_by_column[k++] = it->second;
  }
  return 1;
}

namespace {

// Whether a count cell is all digits: "-1" or "2x" is no count of a glycan unit.
bool isCount(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

RowOutcome convertPGlycoRow(const ConverterJob& job, const PGlycoColumns& col, const std::string& line,
                            long long line_number, SpectrumReader& reader) {
  const std::vector<std::string> fields = rowCells(line);
  const std::string& spectrum_name = cell(fields, col.spectrum);
  RowOutcome out = startRow(line_number, spectrum_name, fields.size(), col.header_size, col.last_used);
  if (out.fate == RowFate::kFieldCount) return out;
  if (leadingInteger(cell(fields, col.rank)) != 1) return leftOut(RowFate::kNotRankOne, spectrum_name);
  const long long scan = leadingInteger(cell(fields, col.scan));
  const std::string raw_file = spectrum_name.substr(0, spectrum_name.find('.'));
  if (!isIndexed(job, raw_file, scan)) return leftOut(RowFate::kNoSpectrum, spectrum_name);
  if (job.score_threshold > leadingDecimal(cell(fields, col.total_score)))
    return leftOut(RowFate::kBelowThreshold, spectrum_name);

  std::string peptide = cell(fields, col.peptide);
  for (char& residue : peptide)
    if (residue == 'J') residue = 'N';
  out.messages = nameFieldsProblem(line_number, spectrum_name, peptide, cell(fields, col.charge));
  if (!out.messages.empty()) {
    out.fate = RowFate::kUnusableNameFields;
    return out;
  }
  const long long site = leadingInteger(cell(fields, col.site)) - 1;
  // A glycan group on a residue other than N fails the annotator's check of the whole file.
  if (site < 0 || site >= static_cast<long long>(peptide.size()) || peptide[site] != 'N') {
    out.messages = rowName(line_number, spectrum_name) + " skipped: glycosylation site " + cell(fields, col.site) +
                   " is not an N of " + peptide + ".\n";
    out.fate = RowFate::kSiteNotN;
    return out;
  }

  // A negative count, or a count for no unit of the header, would write a glycan other than the
  // one the table names.
  std::map<std::string, long long> composition;
  const std::vector<std::string> counts = splitEntries(cell(fields, col.glycan), ' ');
  std::string count_problem;
  for (std::size_t k = 0; k < counts.size() && count_problem.empty(); ++k) {
    const long long count = leadingInteger(counts[k]);
    if (!isCount(counts[k]))
      count_problem = "count \"" + counts[k] + "\" is no whole number of 0 or more";
    else if (k >= job.glycan_units_by_column.size() && count > 0)
      count_problem = std::to_string(counts.size()) + " counts for the header's " +
                      std::to_string(job.glycan_units_by_column.size()) + " glycan units";
    else if (count > 0)
      composition[job.glycan_units_by_column.at(static_cast<int>(k))] = count;
  }
  if (!count_problem.empty()) {
    out.messages = rowName(line_number, spectrum_name) + ": glycan \"" + cell(fields, col.glycan) + "\": " +
                   count_problem + "; the row is not written.\n";
    out.fate = RowFate::kGlycanCounts;
    return out;
  }
  GroupSet groups;
  groups.insert({site, formatGlycanGroup(job, site, composition)});

  // A modification that cannot be placed as the table names it keeps the row out: written without
  // it, or on another residue, the record would be wrong.
  const std::string& mods = cell(fields, col.mods);
  for (const std::string& entry : splitEntries(mods, ';')) {
    const std::vector<std::string> parts = splitText(entry, ',');
    std::string problem;
    const bool numbered = !entry.empty() && entry[0] >= '0' && entry[0] <= '9';
    long long position = leadingInteger(entry) - 1;
    // Position 0 is the N-terminus; its modification goes on the first residue, as MSFragger's do.
    if (position == -1 && contains(entry, "N-term") && !peptide.empty()) position = 0;
    std::string name = parts.size() < 2 ? std::string() : parts[1].substr(0, parts[1].find('['));
    const std::size_t bracket = parts.size() < 2 ? std::string::npos : parts[1].find('[');
    const std::string named_residue =
        bracket == std::string::npos ? std::string() : parts[1].substr(bracket + 1, parts[1].find(']', bracket) - bracket - 1);
    if (!numbered || parts.size() < 2)
      problem = "has no position";
    else if (position < 0 || position >= static_cast<long long>(peptide.size()))
      problem = "names no residue of " + peptide;
    else if (name.empty())
      problem = "has no name";
    else if (named_residue.size() == 1 && named_residue[0] >= 'A' && named_residue[0] <= 'Z' &&
             named_residue[0] != peptide[position] && !(named_residue[0] == 'N' && cell(fields, col.peptide)[position] == 'J'))
      problem = "names " + named_residue + ", but residue " + std::to_string(position + 1) + " of " + peptide +
                " is " + std::string(1, peptide[position]);
    if (!problem.empty()) {
      out.messages += rowName(line_number, spectrum_name) + ": modification " + entry + " " + problem +
                      "; the row is not written.\n";
      out.fate = RowFate::kModificationOffResidue;
      continue;
    }
    auto translated = job.pglyco_mod_names.find(name);
    if (translated != job.pglyco_mod_names.end()) name = translated->second;
    groups.insert({position, formatModGroup(position, std::string(1, peptide[position]) + "," + name)});
  }
  if (out.fate == RowFate::kModificationOffResidue) return out;

  std::vector<std::string> written;
  for (const auto& [position, group] : groups) written.push_back(group);

  IndexedSpectrum spectrum = readIndexedSpectrum(job, reader, raw_file, scan, Engine::PGlyco);
  if (!spectrum.complete) {
    out.fate = spectrum.read_error.empty() ? RowFate::kIncompleteSpectrum : RowFate::kUnreadableSpectrum;
    if (!spectrum.read_error.empty())
      out.messages += unreadableSpectrumText(line_number, spectrum_name, spectrum);
    return out;
  }
  out.messages += droppedPeakLinesText(line_number, spectrum_name, spectrum);

  setRecord(out, peptide + "/" + cell(fields, col.charge) + "_" + formatModText(written),
            "Parent=" + cell(fields, col.precursor_mz) + " scan=" + std::to_string(scan) +
                spectrum.pepmass_text + " RT=" + cell(fields, col.retention) +
                " Proteins=" + cell(fields, col.proteins) + " Rank=" + cell(fields, col.rank) +
                " TotalFDR=" + cell(fields, col.total_fdr) + " TotalScore=" +
                cell(fields, col.total_score) + " PepScore=" + cell(fields, col.pep_score) +
                " GlyScore=" + cell(fields, col.gly_score) + " mod=\"" + mods +
                "\" GlycanComposition=\"" + cell(fields, col.glycan_text) + "\"",
            spectrum);
  return out;
}

}  // namespace

int convertPGlyco(ConverterJob& job, MspOutput& output, MspOutput* not_written) {
  LineReader table(job.input_path);
  std::vector<std::string> header;
  if (!startConversion(job, output, table, header)) return 0;
  if (!startsWith(fieldAt(header, 12), "Glycan")) {
    *job.console << job.input_path << ": column 13 of its header is \"" << fieldAt(header, 12)
                 << "\", not the Glycan(...) column of a pGlyco table; the conversion stopped.\n";
    return 0;
  }
  const PGlycoColumns col = resolvePGlycoColumns(header);
  if (!readGlycanUnits(job, cell(header, col.glycan))) return 0;

  job.counts = {};
  return convertTable(job, output, table,
                      [&shared = std::as_const(job), &col](const std::string& line, long long line_number,
                                                           SpectrumReader& reader) {
                        return convertPGlycoRow(shared, col, line, line_number, reader);
                      },
                      not_written);
}

int convertPGlyco(ConverterJob& job) {
  job.output_path = pglycoOutputPath(job.input_path);
  MspOutput output(job.output_path);
  return convertPGlyco(job, output, nullptr);
}

}  // namespace trascon
