/*
 * Appends set-aside records to a file the caller opened and counts them, until finish() either
 * commits that file or, with none added, discards it and removes an earlier one.
 */
#include "library/rejected_records.h"

#include "core/run_context.h"

namespace velmora {

std::string rejectedPath(const std::string& output_path) { return output_path + ".rejected.msp"; }

RejectedRecords::RejectedRecords(OutputFile& file, std::vector<long long> refused)
    : file_(file), refused_(std::move(refused)) {}

// The cursor only moves forward, so ordinals must not decrease between calls; asking for the same
// one twice still works.
bool RejectedRecords::refused(long long ordinal) {
  while (next_ < refused_.size() && refused_[next_] < ordinal) ++next_;
  return next_ < refused_.size() && refused_[next_] == ordinal;
}

int RejectedRecords::add(std::string_view record, Diagnostics& ctx) {
  if (!file_.append(record)) {
    logFailure(ctx, file_.error());
    return 0;
  }
  ++count_;
  return 1;
}

int RejectedRecords::finish(Diagnostics& ctx) {
  if (count_ == 0) {
    file_.discard();
    removeEarlierFile(path());
    return 1;
  }
  if (file_.commit()) return 1;
  logFailure(ctx, file_.error());
  return 0;
}

}  // namespace velmora
