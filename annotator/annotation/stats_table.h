#pragma once
// The per-record table of --stats: one tab-separated row per record of the input, in library
// order, under one header line; numbers in fixed formats, so the bytes are the same for every
// thread count. A row is made without its first field, the record number, which the writer
// puts in front when it knows the record's place.

#include <string>
#include <string_view>

namespace velmora {

struct AnnotatorContext;
struct RunSettings;
struct GlycoScratch;
struct PlainScratch;
struct RecordQuality;
struct RecordTally;
struct SpectrumRecord;

// Why a record has no figures.
enum class SetAside { kFaulty, kAnnotationFailed };

// The header line, line feed included; the precursor error's column names the run's unit.
std::string statsHeader(const RunSettings& ctx);
// The row of an annotated record from its second field on, line feed included; `plain` or else
// `glyco` is the scratch of the path that annotated it.
void appendStatsRow(std::string& out, const SpectrumRecord& r, const AnnotatorContext& ctx,
                    const PlainScratch* plain, const GlycoScratch* glyco, const RecordTally& tally,
                    const RecordQuality& q);
// The whole row of a record set aside, numbered `number`: its Name and the reason.
void appendSetAsideRow(std::string& out, long long number, std::string_view record, SetAside why);

}  // namespace velmora
