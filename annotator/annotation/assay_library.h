#pragma once
// The annotated library as a DIA assay library: the transition table (tab-separated, one row a
// transition) that DIA tools read. Per record the most intense peaks whose first label is a b
// or y ion (with --assay-ions also Y, b', y' and oxonium ions of glycopeptides) become its
// transitions, at their theoretical m/z, with the intensity relative to the strongest kept one.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/assay_settings.h"

namespace velmora {

struct AnnotatorContext;
struct GlycoScratch;
struct PlainScratch;
struct SpectrumRecord;

// What became of one record.
struct AssayTally {
  int64_t records = 0;       // written with transitions
  int64_t transitions = 0;
  int64_t too_few = 0;       // left out: fewer transitions than the minimum
  int64_t no_time = 0;       // left out: no retention time
};

void addAssayRecord(AssayTally& total, const AssayTally& record);

// The closing summary's text on the table: "lib.tsv (97 records, 582 transitions; ...)".
std::string assaySummary(const std::string& path, const AssayTally& total, int min_fragments);

// The header line of the table.
std::string_view assayHeader();

// Appends the record's rows (none when it is left out) and counts it in `tally`. A retention
// time that is no finite number is left out with a message in the log.
void appendAssayRows(std::string& out, const SpectrumRecord& r, AnnotatorContext& ctx,
                     const PlainScratch* plain, const GlycoScratch* glyco, AssayTally& tally);

// Reads the --assay-ions list ("Y,b',y',oxonium"); false with the faulty item in `bad`.
bool readAssayIons(std::string_view list, AssayIons& ions, std::string& bad);

}  // namespace velmora
