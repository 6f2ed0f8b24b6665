#pragma once
// The working object of one library record: header lines, peaks, the glycan state and the
// statistics (the modification items and sites are the ion builders' ModificationSites). One
// exists at a time; it owns everything it holds and is destroyed before the next record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/composition.h"
#include "library/peak.h"

namespace velmora {

// One of the record's own rows of the modification table.
struct GlycanRow {
  std::string name;
  std::string formula;
  Composition composition;
};

// A glycan the record names at a site, with the number of its sites and its atoms taken away
// (what the peptide of the Y ions loses).
struct GlycanName {
  std::string name;
  int32_t sites = 0;
  Composition negated;
};

// The glycan a residue carries (0-based position).
struct GlycanSite {
  int32_t position = 0;
  std::string name;
};

struct SpectrumRecord {
  // Header and identity.
  std::string sequence;
  std::string mods;
  int32_t length = 0;
  int32_t abs_charge = 0;
  int32_t charge = 0;
  double electron_mass_signed = 0.0;
  char charge_sign = '\0';
  int32_t next_line_index = 0;
  int32_t comment_line_index = 0;  // 0: the record has no Comment line
  int64_t comment_line_number = 0;
  int64_t name_line_number = 0;
  int32_t mods_in_name = 0;
  double theo_precursor_mz = 0.0;
  double precursor_mz = 0.0;
  double precursor_mz_diff = 0.0;

  // Record text and peaks.
  std::vector<std::string_view> header_lines;  // views into the library text, Name line first
  std::string comment_statistics;  // written into the Comment line at comment_insert_at
  size_t comment_insert_at = 0;
  std::string added_comment_line;  // the statistics of a record read without a Comment line
  int32_t first_peak_index = 0;
  std::vector<Peak> peaks;

  // Intensity summary.
  int64_t max_intensity = 0;
  int64_t intensity_floor = 0;

  // Statistics.
  int64_t total_intensity = 1;
  int64_t top_total_intensity = 1;
  double unassigned_fraction = 0.0;
  double top_unassigned_fraction = 0.0;
  int32_t unassigned_count = 0;
  double max_unassigned_ratio = 1.0;
  int32_t top_unassigned_count = 0;
  int32_t top_count = 0;  // distinct intensities among the top 20
  int32_t cterm_count = 0;
  int32_t nterm_count = 0;
  int32_t annotated_positions = 0;
  int32_t cleavages_explained = 0;  // of the length - 1 cleavages, by a b or a y fragment
  double max_by_ratio = 0.0;

  // Glycopeptide fields.
  int32_t is_glycopeptide = 0;
  int32_t is_n_glycan = 0;
  // The glycan units by the loaded unit's index (the unit table's order), and by fragment
  // number k = 1 .. length those carried by the first k residues (prefix) and by the last k
  // (suffix): row k of as many as there are units (empty without glycan sites).
  std::vector<int32_t> glycan_unit_totals;
  std::vector<int32_t> prefix_glycan_units;
  std::vector<int32_t> suffix_glycan_units;
  std::vector<int32_t> prefix_hexnac_count;  // by fragment number: HexNAc carried, at most 2
  std::vector<int32_t> suffix_hexnac_count;
  // Glycan sites count for every charge but 0: by position, the glycan named last at each.
  std::vector<GlycanSite> glycan_sites;
  std::vector<GlycanName> glycan_names;  // of the sites, in name order
  // The record's own rows of the modification table, in name order, read over the loaded rows
  // of the same names: its glycans' formulas (the placeholder "G:<position>" for a glycan never
  // given one), each also as a composition.
  std::vector<GlycanRow> glycan_rows;

  int peakIndex(size_t position) const { return first_peak_index + static_cast<int>(position); }
};

}  // namespace velmora
