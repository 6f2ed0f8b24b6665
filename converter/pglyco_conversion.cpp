/*
 * Turns each usable row of a pGlyco result table into one MSP record. The header is read first: it
 * fixes the column positions and the glycan unit behind each number of a composition cell. Rows
 * are then converted independently against a job they only read, each giving an outcome that holds
 * either a record or the reason it was left out, with any messages. Opening the output, reading
 * the table and running the rows are left to the shared conversion helpers.
 */
#include "pglyco_conversion.h"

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

// The checks run from cheap to costly, and the spectrum is read only for a row that passed all the
// others. The first check that fails decides the fate that is counted. Messages go into the
// outcome, not to the console, since rows may be converted on several threads.
RowOutcome convertPGlycoRow(const ConverterJob& job, const PGlycoColumns& col, const std::string& line,
                            long long line_number, SpectrumReader& reader) {
  const std::vector<std::string> fields = splitText(removeChar(line, '"'), '\t');
  if (leadingInteger(cell(fields, col.rank)) != 1) return leftOut(RowFate::kNotRankOne);
  const long long scan = leadingInteger(cell(fields, col.scan));
  const std::string& spectrum_name = cell(fields, col.spectrum);
  // The raw file name is the part before the first dot, or the whole name without one:
  // run1.1234.1234.3 gives run1. Together with the scan number it is the key to the indexed
  // spectrum.
  const std::string raw_file = spectrum_name.substr(0, spectrum_name.find('.'));
  if (!isIndexed(job, raw_file, scan)) return leftOut(RowFate::kNoSpectrum);
  // A score equal to the threshold is kept.
  if (job.score_threshold > leadingDecimal(cell(fields, col.total_score))) return leftOut(RowFate::kBelowThreshold);

  RowOutcome out;
  std::string peptide = cell(fields, col.peptide);
  // pGlyco writes the glycosylated N as J. It is changed back before the site check below, which
  // accepts only N, and before residue letters are copied into modification groups.
  for (char& residue : peptide)
    if (residue == 'J') residue = 'N';
  out.messages = nameFieldsProblem(line_number, spectrum_name, peptide, cell(fields, col.charge));
  if (!out.messages.empty()) {
    out.fate = RowFate::kUnusableNameFields;
    return out;
  }
  // The table counts residues from 1 and the record from 0, so GlySite 4 becomes 3. A cell of 0
  // gives -1 and is refused below.
  const long long site = leadingInteger(cell(fields, col.site)) - 1;
  // A glycan group on a residue other than N fails the annotator's check of the whole file.
  if (site < 0 || site >= static_cast<long long>(peptide.size()) || peptide[site] != 'N') {
    out.messages = rowName(line_number, spectrum_name) + " skipped: glycosylation site " + cell(fields, col.site) +
                   " is not an N of " + peptide + ".\n";
    out.fate = RowFate::kSiteNotN;
    return out;
  }

  std::map<std::string, long long> composition;
  const std::vector<std::string> counts = splitText(cell(fields, col.glycan), ' ');
  // The k-th number belongs to the k-th unit of the header; numbers beyond the header's units are
  // ignored. With Glycan(N,H,A,F), "4 5 2 1" becomes G4H5FS2 once formatted.
  for (std::size_t k = 0; k < counts.size(); ++k) {
    auto unit = job.glycan_units_by_column.find(static_cast<int>(k));
    if (unit == job.glycan_units_by_column.end()) break;
    const long long count = leadingInteger(counts[k]);
    // Zero counts stay out, because each entry of the composition is written as a present unit.
    if (count > 0) composition[unit->second] = count;
  }
  GroupSet groups;
  groups.insert({site, formatGlycanGroup(job, site, composition)});

  const std::string& mods = cell(fields, col.mods);
  for (const std::string& entry : splitEntries(mods, ';')) {
    // An entry such as 5,Carbamidomethyl[C] gives position 4 and, with the bracket cut off and the
    // name translated, the group (4,C,CAM). The residue letter is taken from the peptide, not from
    // the bracket. An entry without a comma is passed over without a message.
    const std::vector<std::string> parts = splitText(entry, ',');
    if (parts.size() < 2) continue;
    const long long position = leadingInteger(entry) - 1;
    if (position < 0 || position >= static_cast<long long>(peptide.size())) {
      out.messages += rowName(line_number, spectrum_name) + ": modification " + entry + " names no residue of " +
                      peptide + " and is left out.\n";
      continue;
    }
    std::string name = parts[1].substr(0, parts[1].find('['));
    if (name.empty()) {
      out.messages += rowName(line_number, spectrum_name) + ": modification " + entry +
                      " has no name and is left out.\n";
      continue;
    }
    auto translated = job.pglyco_mod_names.find(name);
    if (translated != job.pglyco_mod_names.end()) name = translated->second;
    groups.insert({position, formatModGroup(position, std::string(1, peptide[position]) + "," + name)});
  }

  // The set yields positions in numeric order, so 2 comes before 10, which sorting by text would
  // reverse.
  std::vector<std::string> written;
  for (const auto& [position, group] : groups) written.push_back(group);

  IndexedSpectrum spectrum = readIndexedSpectrum(job, reader, raw_file, scan, Engine::PGlyco);
  // Messages gathered so far stay in the outcome, so they are still reported for a row that is not
  // written.
  if (!spectrum.complete) {
    out.fate = RowFate::kIncompleteSpectrum;
    return out;
  }
  out.messages += droppedPeakLinesText(line_number, spectrum_name, spectrum);

  // The name line carries the translated groups, as in NGTK/3_1(0,N,G:G2H5), while mod= in the
  // comment line keeps the table's own modification text.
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

// Returns 0 when the start, the header check or the unit list fails, before any row is converted;
// the output's destructor then removes the temporary file. The glycan units must be complete
// before convertTable, as the rows look them up through a const job.
int convertPGlyco(ConverterJob& job) {
  job.output_path = pglycoOutputPath(job.input_path);
  MspOutput output(job.output_path);
  LineReader table(job.input_path);
  std::vector<std::string> header;
  if (!startConversion(job, output, table, header)) return 0;
  if (!startsWith(fieldAt(header, 12), "Glycan")) return 0;
  const PGlycoColumns col = resolvePGlycoColumns(header);
  if (!readGlycanUnits(job, cell(header, col.glycan))) return 0;

  job.counts = {};
  return convertTable(job, output, table,
                      [&shared = std::as_const(job), &col](const std::string& line, long long line_number,
                                                           SpectrumReader& reader) {
                        return convertPGlycoRow(shared, col, line, line_number, reader);
                      });
}

}  // namespace trascon
