// The MSP file the converter writes, with every write and the close checked.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

namespace trascon {

struct MspRecord {
  std::string name_line;     // without "Name: "
  std::string comment_line;  // without "Comments: "
  long long peak_count = 0;
  std::string peak_text;     // peak lines, each ending in a newline
};

class MspOutput {
 public:
  explicit MspOutput(const std::string& path) : path_(path), stream_(path, std::ios::binary | std::ios::trunc) {}
  bool isOpen() const { return stream_.is_open(); }
  bool write(const MspRecord& record);
  // Closes the file; false when any write or the close failed.
  bool finish();
  long long recordCount() const { return records_; }

 private:
  std::string path_;
  std::ofstream stream_;
  long long records_ = 0;
};

// Reports an output that could not be created or completely written.
void reportOutputOpenFailure(std::ostream& console, const std::string& path);
void reportOutputWriteFailure(std::ostream& console, const std::string& path);

}  // namespace trascon
