#pragma once
// The records a run with --skip-invalid sets aside: those the format check refused and those
// whose annotation failed, copied byte for byte and in file order to <output>.rejected.msp.

#include <string>
#include <string_view>
#include <vector>

#include "library/output_file.h"

namespace velmora {

struct Diagnostics;

std::string rejectedPath(const std::string& output_path);

class RejectedRecords {
 public:
  // `file`: <output>.rejected.msp, opened by the caller; `refused`: 0-based ordinals of the
  // records the format check refused, in file order.
  RejectedRecords(OutputFile& file, std::vector<long long> refused);

  // Whether the format check refused the record of this ordinal; asked in file order.
  bool refused(long long ordinal);
  // Copies a record; 0 (with a message in the log) when the file cannot be written.
  int add(std::string_view record, Diagnostics& ctx);
  // Moves the file into place, or removes an older one when no record was set aside.
  int finish(Diagnostics& ctx);
  void discard() { file_.discard(); }

  const std::vector<long long>& refusedOrdinals() const { return refused_; }
  long long count() const { return count_; }
  const std::string& path() const { return file_.path(); }

 private:
  OutputFile& file_;
  std::vector<long long> refused_;
  size_t next_ = 0;
  long long count_ = 0;
};

}  // namespace velmora
