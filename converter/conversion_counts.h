// What became of the rows of a conversion: records written and rows left out, by reason.
#pragma once

#include <map>
#include <string>

namespace trascon {

struct ConversionCounts {
  long long rows = 0;                  // table rows after the header
  long long records = 0;               // records written
  long long not_rank_one = 0;          // pGlyco candidates below the best one
  long long no_spectrum = 0;           // spectrum not in the MGF files
  long long below_threshold = 0;
  long long site_not_n = 0;            // pGlyco glycosylation site that is not an N
  long long unknown_modification = 0;  // a modification no table maps
  long long modification_off_residue = 0;
  long long incomplete_spectrum = 0;   // MGF block without its END IONS line
  long long unusable_name_fields = 0;  // a peptide that is no residues or a charge that is none
  long long field_count = 0;           // a row of more fields than the header, or too few
  long long glycan_counts = 0;         // pGlyco glycan counts that are negative or surplus
  long long unreadable_spectrum = 0;   // an mzML or mzXML spectrum that could not be read
};

// A modification that no table maps, reported once with the rows it cost.
struct UnknownModification {
  std::string residue;  // one-letter code, N-term or C-term; empty when the entry does not read
  std::string mass;     // as the table writes it
  std::string example;  // the first entry that named it
  long long first_line = 0;
  long long rows = 0;
};

// Unknown modifications by residue and mass text, so each is named once.
using UnknownModifications = std::map<std::string, UnknownModification>;

// An MGF file the index tried, with the spectra found in it (-1: not found).
struct MgfFileLookup {
  std::string path;
  long long spectra = -1;
};

}  // namespace trascon
