#include "msp_output.h"

namespace trascon {

bool MspOutput::write(const MspRecord& record) {
  stream_ << "Name: " << record.name_line << '\n'
          << "Comments: " << record.comment_line << '\n'
          << "Num peaks: " << record.peak_count << '\n'
          << record.peak_text << '\n';
  if (!stream_) return false;
  ++records_;
  return true;
}

bool MspOutput::finish() {
  if (!stream_.is_open()) return false;
  stream_.flush();
  const bool written = static_cast<bool>(stream_);
  stream_.close();
  return written && static_cast<bool>(stream_);
}

void reportOutputOpenFailure(std::ostream& console, const std::string& path) {
  console << path << " can not be created.\n";
}

void reportOutputWriteFailure(std::ostream& console, const std::string& path) {
  console << path << " could not be written completely; the conversion stopped.\n";
}

}  // namespace trascon
