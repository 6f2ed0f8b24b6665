#pragma once
// The quality report as one self-contained HTML page: styles and plots inline, no script, no
// outside resource, so that it reads offline and prints.

#include <string>
#include <utility>
#include <vector>

namespace velmora {

struct EvidenceTally;
struct QualityData;

// What the page tells of the run beside the records' figures.
struct RunFacts {
  std::string input, output, tolerance;  // tolerance as the banner shows it ("20 ppm")
  long long records_read = 0, records_annotated = 0;
  long long records_rejected = 0;  // copied to the rejected file (--skip-invalid)
  bool finished = true;
  bool output_written = true;  // the annotated records are at the output path
  std::string stop_reason;     // why the run stopped before its end; empty when it did not
  double seconds = 0.0;
  std::vector<std::pair<std::string, long long>> warnings;  // kind, messages, in order
  std::vector<std::string> hints;  // the closing hints, "Hint: ..." lines
};

// `evidence` (optional): the glycan evidence of the glycopeptide records.
std::string qualityPage(const QualityData& data, const RunFacts& run,
                        const EvidenceTally* evidence = nullptr);

}  // namespace velmora
