/*
 * Collects a run's quality figures and turns them into one HTML page at the end. The start call
 * sets up matching gathering settings and empty totals; each written record is then joined into
 * the totals and the glycan evidence. Once the last record is in, the write call adds the run's
 * counts, the log's warnings and the hints, renders the page and commits the file.
 */
#include "report/quality_report.h"

#include <algorithm>
#include <unordered_map>

#include "annotation/record_tally.h"
#include "chemistry/annotator_context.h"
#include "library/output_file.h"
#include "report/quality_page.h"
#include "run_report/diagnostic_groups.h"
#include "run_report/run_hints.h"
#include "run_report/run_summary.h"

namespace velmora {

namespace {

// More kinds than this are summed into one line, so that the page stays small.
constexpr size_t kListedKinds = 20;

}  // namespace

const std::vector<std::string>& recordsNotFound(const QualityReport& report) {
  // Joining a record strikes its name from this list, so it holds the names not found only after
  // the last record has been joined; before that it also has names still to come.
  return report.data.wanted;
}

QualityReport startQualityReport(const std::string& path, const std::vector<std::string>& names,
                                 const RunSettings& ctx) {
  QualityReport r;
  r.path = path;
  // Settings and data get the same tolerance, unit and names: the threads gather figures by the
  // first, and joinRecord adds them to the second.
  r.settings = makeFigureSettings(ctx.tolerance.value, ctx.tolerance.ppm != 0, names);
  r.data = makeQualityData(ctx.tolerance.value, ctx.tolerance.ppm != 0, names);
  return r;
}

void collectRecord(QualityReport& report, const WrittenRecord& record, const GatheredRecord& figures) {
  joinRecord(report.data, figures);
  // Records that are no glycopeptides are passed as well; addEvidence does not count them. The
  // ordinal lets ties be listed in library order.
  addEvidence(report.evidence, record.ordinal, figures.name, record.quality);
}

std::vector<std::pair<std::string, long long>> warningsByKind(const AnnotatorContext& ctx) {
  std::vector<std::pair<std::string, long long>> kinds;
  std::unordered_map<std::string, size_t> at;  // kind -> its place in `kinds`
  forEachLogLine(ctx, [&](std::string_view line, int64_t) {
    // The closing hints have a section of their own.
    if (line.substr(0, kHintMark.size()) == kHintMark) return;
    std::string kind = faultKind(line);
    if (kind.empty()) return;
    // The index is taken before the list grows, so a new kind maps to the place it is about to
    // get. The map holds its own copy of the key, which leaves `kind` free to be moved into the
    // list.
    const auto [it, is_new] = at.try_emplace(kind, kinds.size());
    if (is_new) kinds.emplace_back(std::move(kind), 0);
    ++kinds[it->second].second;
  });
  // With 23 kinds the first 20 stay and a 21st line, "3 other kinds", carries the sum of the rest.
  // The sum must be taken before the resize drops those entries.
  if (kinds.size() > kListedKinds) {
    long long rest = 0;
    for (size_t i = kListedKinds; i < kinds.size(); ++i) rest += kinds[i].second;
    const size_t more = kinds.size() - kListedKinds;
    kinds.resize(kListedKinds);
    kinds.emplace_back(std::to_string(more) + " other kinds", rest);
  }
  return kinds;
}

bool writeQualityReport(const QualityReport& report, const AnnotatorContext& ctx,
                        const RunReport& run, const std::string& tolerance, bool output_written,
                        OutputFile& file) {
  RunFacts facts;
  facts.input = ctx.input_path;
  facts.output = ctx.output_path;
  facts.tolerance = tolerance;
  facts.records_read = run.records_read;
  facts.records_annotated = run.records_annotated;
  facts.records_rejected = run.records_rejected;
  facts.finished = run.finished;
  facts.output_written = output_written;
  facts.stop_reason = stopReason(run, ctx.output_path);
  facts.seconds = run.seconds;
  facts.warnings = warningsByKind(ctx);
  facts.hints = run.hints;
  // The commit runs only when the whole page was appended, so a failed write does not move a
  // partial page into place.
  return file.append(qualityPage(report.data, facts, &report.evidence)) && file.commit();
}

}  // namespace velmora
