// The rows of a result table converted by several threads and put out in table order by one
// writer, so that the library, the console and the counts are the same for every thread count.
// Rows go to the threads in batches, and only a fixed number of batches per thread is read ahead
// of the writer, so the memory a conversion takes does not grow with the table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "conversion_counts.h"
#include "converter_job.h"
#include "line_reader.h"
#include "mgf_index.h"
#include "msp_output.h"

namespace trascon {

inline constexpr int kRowsPerBatch = 32;
inline constexpr int kBatchesPerThread = 4;

// What became of a row, each counted under one reason.
enum class RowFate {
  kNotARow,  // an empty line
  kWritten,
  kNotRankOne,
  kNoSpectrum,
  kBelowThreshold,
  kSiteNotN,
  kIncompleteSpectrum,
  kModificationOffResidue,
  kUnknownModification,
  kUnusableNameFields,
  kFieldCount,        // not as many fields as the header has columns
  kGlycanCounts,      // a negative glycan count, or more counts than the header names units
  kUnreadableSpectrum,  // an mzML or mzXML spectrum that could not be read
};

// What converting one row gives; the writer puts it out.
struct RowOutcome {
  RowFate fate = RowFate::kNotARow;
  std::string spectrum;  // the row's spectrum name, for the list of rows not written
  std::string note;      // said once in a run, before the messages of the first row that has it
  std::string messages;  // the row's console lines
  std::string record;    // the MSP record text, when written
  std::vector<UnknownModification> unknown;  // the modifications no table maps, for the report
};

// A row left out for the reason, with nothing to say about it.
inline RowOutcome leftOut(RowFate fate, const std::string& spectrum) {
  RowOutcome row;
  row.fate = fate;
  row.spectrum = spectrum;
  return row;
}

// Converts one row (the table line, quotes not yet removed, and its file line number). It runs on
// several threads at once: it may read the job and use only its own reader.
using RowConversion =
    std::function<RowOutcome(const std::string& line, long long line_number, SpectrumReader& reader)>;

// Converts the table's rows after its header with `threads` threads (1: on the calling thread
// alone) and puts each outcome out in table order on the calling thread: the note, the messages,
// the counts, the unknown modifications and the record, and each row not written as a line of
// `not_written` (line number, spectrum, reason) when it is given. False when a record could not be
// written; the rows after it are then not put out.
bool convertRows(ConverterJob& job, LineReader& table, MspOutput& output, int threads,
                 const RowConversion& convert, MspOutput* not_written = nullptr);

}  // namespace trascon
