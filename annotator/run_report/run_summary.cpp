/*
 * Keeps the running counts of a run and turns them into its closing text. The RunReport is the
 * shared state: addRecord adds one record's tally to its totals while the run goes on, and
 * summaryText reads totals and counts once it is over. For a run with faulty records summaryText
 * takes the clause of its "Stopped:" line from stopReason.
 */
#include "run_report/run_summary.h"

#include <algorithm>
#include <cstdio>

#include "library/rejected_records.h"
#include "run_report/progress_line.h"

namespace velmora {

// Plain additions without a lock, so threads that share a report must not call this at the same
// time. The read, faulty and rejected counts are left alone.
void addRecord(RunReport& report, const RecordTally& record) {
  report.records_annotated += 1;
  report.totals.peaks += record.peaks;
  report.totals.assigned_peaks += record.assigned_peaks;
  report.totals.intensity += record.intensity;
  report.totals.assigned_intensity += record.assigned_intensity;
}

std::string stopReason(const RunReport& report, const std::string& output_path) {
  // Tested first, so faulty records give the reason even in a report marked finished.
  if (report.records_faulty > 0) {
    // With 10 read and 3 faulty the others are 7; a read count below the faulty one gives 0, not a
    // negative number.
    const long long others = std::max(0LL, report.records_read - report.records_faulty);
    std::string text = "the format check found " + std::to_string(report.records_faulty) +
                       (report.records_faulty == 1 ? " faulty record" : " faulty records");
    if (others == 0) return text + ", and no other record";
    return text + "; --skip-invalid annotates the other " + std::to_string(others) +
           (others == 1 ? " record" : " records") + " and copies the faulty " +
           (report.records_faulty == 1 ? "one" : "ones") + " to " + rejectedPath(output_path);
  }
  if (report.finished) return {};
  // The message that ended the run, without its mark and line feed.
  std::string_view message = report.stop_message;
  while (!message.empty() && (message[0] == '!' || message[0] == ' ')) message.remove_prefix(1);
  while (!message.empty() && (message.back() == '\n' || message.back() == '.')) message.remove_suffix(1);
  // "! disk full.\n" comes out as "disk full"; an empty message, or one of marks alone, leaves
  // nothing to show.
  return message.empty() ? "a stage failed" : std::string(message);
}

std::string summaryText(const RunReport& report, const std::string& output_path,
                        bool output_written, const std::string& log_path, long long log_messages) {
  const RecordTally& t = report.totals;
  // 100 read, 90 annotated and 4 set aside leave 6.
  const long long not_annotated =
      std::max(0LL, report.records_read - report.records_annotated - report.records_rejected);
  std::string text = "Summary: " + std::to_string(report.records_read) + " records read, " +
                     std::to_string(report.records_annotated) + " annotated, " +
                     std::to_string(report.records_rejected) + " set aside";
  if (not_annotated > 0) text += ", " + std::to_string(not_annotated) + " not annotated";
  text += "\n";
  if (report.records_rejected > 0)
    text += "Set aside: " + std::to_string(report.records_rejected) +
            (report.records_rejected == 1 ? " record" : " records") + " copied to " +
            report.rejected_path + "\n";
  // Brings its own line feed, as the hints below must, and adds nothing when empty.
  text += report.filtered_line;
  if (report.records_faulty > 0) text += "Stopped: " + stopReason(report, output_path) + "\n";
  text += "Peaks: " + std::to_string(t.peaks);
  if (t.peaks > 0)
    text += ", " + std::to_string(t.assigned_peaks) + " of them assigned (" +
            percentText(static_cast<double>(t.assigned_peaks), static_cast<double>(t.peaks)) +
            "), with " + percentText(t.assigned_intensity, t.intensity) + " of the intensity";
  text += "\nTime: " + durationText(report.seconds);
  // A time of zero must not become the divisor; 5000 records in 2.5 s give 2000 records/s.
  if (report.records_annotated > 0 && report.seconds > 0) {
    char buf[48];
    std::snprintf(buf, sizeof buf, ", %.0f records/s",
                  static_cast<double>(report.records_annotated) / report.seconds);
    text += buf;
  }
  text += "\nOutput: " + (output_written ? output_path : "none written") + "\n";
  if (!log_path.empty())
    text += "Log: " + log_path + " (" + std::to_string(log_messages) +
            (log_messages == 1 ? " message" : " messages") +
            // The hints stand at the end of the log too.
            (report.hints.empty() ? std::string()
                                  : " and " + std::to_string(report.hints.size()) +
                                        (report.hints.size() == 1 ? " hint" : " hints")) +
            ")\n";
  for (const WrittenFile& file : report.files) text += file.label + ": " + file.path + "\n";
  for (const std::string& hint : report.hints) text += hint;
  return text;
}

}  // namespace velmora
