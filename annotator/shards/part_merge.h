#pragma once
// Joins the parts of a split library, each annotated by Velmora with --summary, into what one
// Velmora run on the whole library writes: the output, <output>.log and <output>.rejected.msp
// byte for byte, and the figures of its closing summary. Every part is checked first: its
// summary, its place among the parts (from its part line), the records it read and the sizes
// of the files its run wrote; a part that does not fit is refused with a message and nothing
// is written.
//
// One run's log holds the messages on the data files, then those of the format check over the
// whole library, then those of the annotation. Each part's log holds the first once more and
// the other two for its records, so the joined log takes the first from part 1, then every
// part's check messages, then every part's annotation messages.

#include <string>
#include <vector>

#include "run_report/run_summary.h"

namespace velmora {

struct MergeResult {
  RunReport report;     // the parts' figures added up
  std::string log_path;  // empty when there is no message
  long long log_messages = 0;
  // Failed because no record was annotated: the set-aside records (and log, table) are written.
  bool set_aside_only = false;
};

// `parts`: the parts' outputs, in order. 1 on success; 0 with the reasons ("! ..." lines) in
// `failure`.
// `stats_path` (optional): where the parts' per-record tables are joined.
int mergeParts(const std::string& output, const std::vector<std::string>& parts,
               MergeResult& result, std::string& failure, const std::string& stats_path = {});

}  // namespace velmora
