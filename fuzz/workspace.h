#pragma once
// The private folder of one fuzzing process. The readers under test take file paths, so each
// input is written to a file here before it is read; the folder goes with the process.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

class Workspace {
 public:
  // A new folder under $TMPDIR (or /tmp); the fuzzer stops when it cannot be made.
  explicit Workspace(const std::string& tag);
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  // Writes a file of the folder whole; the fuzzer stops when that fails (a full disk is no
  // finding of the code under test).
  void write(const std::string& name, const uint8_t* data, size_t size) const;
  void write(const std::string& name, const std::string& text) const;
  // Copies a file into the folder under the same name.
  void copyIn(const std::string& source) const;
  // Removes a file of the folder if it is there.
  void remove(const std::string& name) const;

 private:
  std::string folder_;
};

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

// Stops the fuzzer with a message on standard error: libFuzzer records the input as a finding.
[[noreturn]] void finding(const std::string& what);

}  // namespace fuzzing
