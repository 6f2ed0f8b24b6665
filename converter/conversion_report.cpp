/*
 * Turns what a conversion left in the job into console text. While rows are processed,
 * noteUnknownModifications merges their findings into job.unknown_mods; the report functions only
 * read the job and write to its console, so they need final counts. runConversion prints the
 * unknown modifications first, then either the explanation for an empty result or the row summary.
 * Both of those take their reason wording from fateReason.
 */
#include "conversion_report.h"

#include <charconv>
#include <set>

#include "user_modifications.h"

namespace trascon {

namespace {

// Without a precision, to_chars gives the fewest digits that read back as the same double, so a
// threshold of 0.05 prints as "0.05" and not "0.050000".
std::string shortestText(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string rows(long long count) { return std::to_string(count) + (count == 1 ? " row" : " rows"); }

std::string place(const std::string& residue) {
  if (residue == "N-term") return "the N-terminus";
  if (residue == "C-term") return "the C-terminus";
  return residue;
}

void reasonLine(std::ostream& console, long long count, const std::string& reason) {
  if (count > 0) console << "  " << count << ": " << reason << "\n";
}

}  // namespace

// Takes no lock while changing job.unknown_mods, so calls for one job must not overlap. Calls in
// table order make first_line the earliest line.
void noteUnknownModifications(ConverterJob& job, const std::vector<UnknownModification>& found,
                              long long line_number) {
  std::set<std::string> in_this_row;
  for (const UnknownModification& unknown : found) {
    // An entry that reads is keyed by residue and mass, such as "M", a tab and "15.9949". One that
    // does not read has no residue, so its own text keeps it apart from other such entries; its
    // key starts with the tab and sorts before those starting with a letter.
    const std::string key = unknown.residue + "\t" + (unknown.residue.empty() ? unknown.example : unknown.mass);
    // A row with the same unknown mass on two M residues adds 1 to the count, not 2.
    if (!in_this_row.insert(key).second) continue;
    // An existing entry keeps its first example and line. A new one is a copy, so its row count
    // must arrive as 0 for the increment below to make it 1.
    auto [it, is_new] = job.unknown_mods.try_emplace(key, unknown);
    if (is_new) it->second.first_line = line_number;
    ++it->second.rows;
  }
}

void reportUnknownModifications(const ConverterJob& job) {
  std::ostream& console = *job.console;
  for (const auto& [key, unknown] : job.unknown_mods) {
    if (unknown.residue.empty()) {
      console << "Modification " << unknown.example << " (line " << unknown.first_line
              << ") is not of the form 5M(15.9949), N-term(42.0106) or C-term(-0.9840): " << rows(unknown.rows)
              << " not written.\n";
      continue;
    }
    // The prose spells out a terminus through place(), but the suggested table line keeps the raw
    // residue code, such as N-term.
    console << "Unknown modification " << unknown.mass << " on " << place(unknown.residue) << " (as "
            << unknown.example << " on line " << unknown.first_line << "): " << rows(unknown.rows)
            << " not written. To convert such rows, add the line " << unknown.mass << "<TAB>" << unknown.residue
            << "<TAB><name> to " << kUserModsFile
            << " and give Velmora the name with its formula in mod_added.txt.\n";
  }
}

// A row that is written, or is no row, has no reason and gives an empty string. There is no
// default case, so compilers that check enum switches can point out a new fate that lacks its
// text.
std::string fateReason(const ConverterJob& job, RowFate fate) {
  switch (fate) {
    case RowFate::kNotARow:
    case RowFate::kWritten:
      break;
    case RowFate::kNotRankOne:
      return "not the best-ranked candidate of their spectrum";
    case RowFate::kNoSpectrum:
      return "spectrum not in the spectrum files";
    case RowFate::kBelowThreshold:
      return "score below the threshold " + shortestText(job.score_threshold);
    case RowFate::kSiteNotN:
      return "glycosylation site that is not an N";
    case RowFate::kIncompleteSpectrum:
      return "spectrum without its END IONS line";
    case RowFate::kModificationOffResidue:
      return "a modification off its residue";
    case RowFate::kUnknownModification:
      return "a modification that no table maps";
    case RowFate::kUnusableNameFields:
      return "a peptide of no residues or a charge that is none";
    case RowFate::kFieldCount:
      return "not as many fields as the header has columns";
    case RowFate::kGlycanCounts:
      return "glycan counts that are negative or more than the header's units";
    case RowFate::kUnreadableSpectrum:
      return "spectrum that could not be read";
  }
  return {};
}

void reportRowCounts(const ConverterJob& job, const std::string& not_written_list) {
  const ConversionCounts& c = job.counts;
  std::ostream& console = *job.console;
  console << "Records written: " << c.records << " of " << rows(c.rows) << ", to " << job.output_path << ".\n";
  // With 10 rows and 7 records this is 3; when every row was written, the summary ends after its
  // first line.
  const long long skipped = c.rows - c.records;
  if (skipped <= 0) return;
  console << "Rows not written: " << skipped;
  if (!not_written_list.empty()) console << ", listed in " << not_written_list;
  console << "\n";
  // The order here is the order printed. A new counter needs an entry here as well as its text in
  // fateReason, or its rows appear only in the total.
  const std::pair<long long, RowFate> reasons[] = {
      {c.not_rank_one, RowFate::kNotRankOne},
      {c.field_count, RowFate::kFieldCount},
      {c.no_spectrum, RowFate::kNoSpectrum},
      {c.below_threshold, RowFate::kBelowThreshold},
      {c.site_not_n, RowFate::kSiteNotN},
      {c.glycan_counts, RowFate::kGlycanCounts},
      {c.incomplete_spectrum, RowFate::kIncompleteSpectrum},
      {c.unreadable_spectrum, RowFate::kUnreadableSpectrum},
      {c.modification_off_residue, RowFate::kModificationOffResidue},
      {c.unknown_modification, RowFate::kUnknownModification},
      {c.unusable_name_fields, RowFate::kUnusableNameFields},
  };
  for (const auto& [count, fate] : reasons) reasonLine(console, count, fateReason(job, fate));
}

void reportNoRecords(const ConverterJob& job) {
  std::ostream& console = *job.console;
  console << "No record was written to " << job.output_path << ", so the conversion failed: ";
  if (job.counts.rows == 0) {
    console << "the table has no rows after its header.\n";
  } else {
    console << "no row could be converted.\n";
    // No list is named, because runConversion returns after this report without finishing the list
    // file.
    reportRowCounts(job);
  }
  if (job.mgf_files_looked_for.empty()) {
    console << "No spectrum file was looked for, as no row names a raw file.\n";
    return;
  }
  console << "Spectrum files looked for:\n";
  for (const MgfFileLookup& file : job.mgf_files_looked_for) {
    console << "  " << file.path << ": ";
    // Only a negative count means not found; a file that was found but held nothing prints "0
    // spectra".
    if (file.spectra < 0)
      console << "not found\n";
    else
      console << file.spectra << (file.spectra == 1 ? " spectrum\n" : " spectra\n");
  }
}

}  // namespace trascon
