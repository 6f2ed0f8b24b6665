#include "library/rejected_records.h"

#include <unistd.h>

#include "chemistry/annotator_context.h"

namespace velmora {

std::string rejectedPath(const std::string& output_path) { return output_path + ".rejected.msp"; }

RejectedRecords::RejectedRecords(std::string path, std::vector<long long> refused)
    : path_(std::move(path)), refused_(std::move(refused)) {}

bool RejectedRecords::refused(long long ordinal) {
  while (next_ < refused_.size() && refused_[next_] < ordinal) ++next_;
  return next_ < refused_.size() && refused_[next_] == ordinal;
}

int RejectedRecords::add(std::string_view record, AnnotatorContext& ctx) {
  if (!file_.isOpen() && !file_.open(path_)) {
    logFailure(ctx, "!! " + path_ + " can not open.\n");
    return 0;
  }
  if (!file_.append(record)) {
    logFailure(ctx, "! " + path_ + " cannot be written (is the disk full?).\n");
    return 0;
  }
  ++count_;
  return 1;
}

int RejectedRecords::finish(AnnotatorContext& ctx) {
  if (count_ == 0) {
    ::unlink(path_.c_str());  // an older run's, which no longer belongs to the output
    return 1;
  }
  if (file_.commit()) return 1;
  logFailure(ctx, "! " + path_ + " cannot be written (is the disk full?).\n");
  return 0;
}

}  // namespace velmora
