// Larger result tables with their MGF files, made for the runs that compare thread counts and
// for the output-size limits: most rows convert, and a regular share of rows is left out or
// reported for each reason the conversion knows, so that every kind of console line occurs many
// times and in many batches.
#pragma once

#include "test_support.h"

namespace trascon::testing {

// psm.tsv and the calibrated MGF files of run1, run2 and run3 in the directory (run2 also with a
// plain .mgf file, whose spectra the calibrated one overrides), with `rows` rows. With score 5:
// rows without a spectrum, with a spectrum cut short, with score 3, a peptide of no residues, a
// charge of 100 or 0 (with a mass shift), a modification off its residue or of unknown mass are
// not written; others have peak lines left out. Every 97th line is empty.
void writeMixedMSFraggerTable(const ScratchDir& dir, int rows);

// result.txt and run2_HCDFT.mgf in the directory, with `rows` rows: candidates of rank 2,
// glycosylation sites that are no N, modifications at no residue, peptides of no residues and
// spectra cut short among rows that convert.
void writeMixedPGlycoTable(const ScratchDir& dir, int rows);

}  // namespace trascon::testing
