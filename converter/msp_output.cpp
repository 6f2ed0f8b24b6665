#include "msp_output.h"

#include <sys/stat.h>

#include "core/stop_cleanup.h"

namespace trascon {

namespace {

// Records are gathered up to this size before they are written.
constexpr std::size_t kWriteSize = 1 << 20;

}  // namespace

std::string mspRecordText(const MspRecord& record) {
  std::string text;
  text.reserve(record.name_line.size() + record.comment_line.size() + record.peak_text.size() + 48);
  text += "Name: ";
  text += record.name_line;
  text += "\nComments: ";
  text += record.comment_line;
  text += "\nNum peaks: ";
  text += std::to_string(record.peak_count);
  text += '\n';
  text += record.peak_text;
  text += '\n';
  return text;
}

MspOutput::MspOutput(const std::string& path) {
  velmora::installStopCleanup();
  const std::string temporary = velmora::temporaryPath(path);
  failed_path_ = temporary;
  // A second name of another file at the temporary is not how a stopped run leaves it: the one
  // who put it there is told, and it is left as it is.
  struct stat entry {};
  if (!velmora::writtenDirectly(path, velmora::FileNaming::kGiven) && ::lstat(temporary.c_str(), &entry) == 0 &&
      S_ISREG(entry.st_mode) && entry.st_nlink > 1) {
    opening_ = OutputOpening::kUnsafeTemporary;
    failure_ = "a file of several names";
    return;
  }
  if (file_.create(path)) {
    opening_ = OutputOpening::kOpen;
    return;
  }
  if (file_.direct()) failed_path_ = path;
  switch (file_.obstacle()) {
    case velmora::GuardedFile::Obstacle::kSymbolicLink:
      opening_ = OutputOpening::kUnsafeTemporary;
      failure_ = "a symbolic link";
      return;
    case velmora::GuardedFile::Obstacle::kNoRegularFile:
      opening_ = OutputOpening::kUnsafeTemporary;
      failure_ = "not a plain file";
      return;
    case velmora::GuardedFile::Obstacle::kNone:
      break;
  }
  if (file_.heldByAnotherRun()) {
    opening_ = OutputOpening::kHeldByAnotherRun;
    return;
  }
  failure_ = file_.reason();
}

bool MspOutput::write(std::string_view record_text) {
  if (!file_.isOpen() || !failure_.empty()) return false;
  buffer_ += record_text;
  ++records_;
  return buffer_.size() < kWriteSize || flush();
}

bool MspOutput::flush() {
  const bool written = file_.write(buffer_);
  buffer_.clear();
  if (!written && failure_.empty()) failure_ = file_.reason();
  return written;
}

bool MspOutput::finish() {
  if (!file_.isOpen()) return false;
  if (failure_.empty() && flush() && file_.commit()) return true;
  if (failure_.empty()) failure_ = file_.reason();
  file_.discard();
  return false;
}

void reportOutputOpenFailure(std::ostream& console, const MspOutput& output, const std::string& path) {
  if (output.opening() == OutputOpening::kHeldByAnotherRun)
    console << path << " is being written by another run (it holds " << velmora::temporaryPath(path)
            << "); this run writes nothing.\n";
  else if (output.opening() == OutputOpening::kUnsafeTemporary)
    console << path << " can not be created: " << output.failedPath() << " is there and is " << output.failure()
            << ", which this run does not write through; remove it. This run writes nothing.\n";
  else
    console << path << " can not be created (" << output.failedPath() << ": "
            << (output.failure().empty() ? std::string("unknown reason") : output.failure()) << ").\n";
}

void reportOutputWriteFailure(std::ostream& console, const MspOutput& output, const std::string& path) {
  console << path << " could not be written completely";
  if (!output.failure().empty()) console << " (" << output.failure() << ")";
  console << "; the conversion stopped.\n";
}

}  // namespace trascon
