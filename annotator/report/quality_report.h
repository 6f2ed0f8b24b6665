#pragma once
// The quality report of a run: fed with every written record while the library is annotated,
// written as one HTML page once the run is over.

#include <string>
#include <utility>
#include <vector>

#include "report/evidence_table.h"
#include "report/quality_data.h"
#include "report_figures/record_figures.h"

namespace velmora {

struct AnnotatorContext;
struct RunSettings;
class OutputFile;
struct RunReport;
struct WrittenRecord;

struct QualityReport {
  std::string path;
  FigureSettings settings;  // what the annotating threads gather by
  QualityData data;
  EvidenceTally evidence;
};

QualityReport startQualityReport(const std::string& path, const std::vector<std::string>& names,
                                 const RunSettings& ctx);
// The figures of the next record written.
void collectRecord(QualityReport& report, const WrittenRecord& record, const GatheredRecord& figures);
// The names asked for with --report-records that no annotated record had.
const std::vector<std::string>& recordsNotFound(const QualityReport& report);

// The log's messages counted by kind, in the order each kind first came.
std::vector<std::pair<std::string, long long>> warningsByKind(const AnnotatorContext& ctx);

// Writes the page into `file` (made with the run's other files) and moves it into place;
// false (with the reason in file.error()) when that fails. `output_written`: the annotated
// library (or the records before a failure) is at the output path.
bool writeQualityReport(const QualityReport& report, const AnnotatorContext& ctx,
                        const RunReport& run, const std::string& tolerance, bool output_written,
                        OutputFile& file);

}  // namespace velmora
