/*
 * Manages a temporary folder for the files of one process and provides the two ways to stop that
 * process. Set-up trouble exits with status 2, while a finding aborts, which keeps the two apart.
 */
#include "workspace.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace fuzzing {

namespace {

[[noreturn]] void setupFailure(const std::string& what) {
  std::fprintf(stderr, "fuzz set-up: %s\n", what.c_str());
  std::_Exit(2);
}

}  // namespace

Workspace::Workspace(const std::string& tag) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + tag + "-XXXXXX";
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer ending in a
  // null character.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) setupFailure("cannot make a folder like " + pattern);
  folder_ = buffer.data();
}

Workspace::~Workspace() {
  // The error_code overload reports file system errors without throwing, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void Workspace::write(const std::string& name, const uint8_t* data, size_t size) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffered data, so the test below also catches a write that fails only
  // then.
  out.close();
  if (!out) setupFailure("cannot write " + path(name));
}

void Workspace::write(const std::string& name, const std::string& text) const {
  write(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Workspace::copyIn(const std::string& source) const {
  std::ifstream in(source, std::ios::binary);
  // Tested here because readFile returns an empty string for an unreadable file, which would be
  // written as an empty copy.
  if (!in) setupFailure("cannot read " + source);
  write(std::filesystem::path(source).filename().string(), readFile(source));
}

void Workspace::remove(const std::string& name) const {
  std::error_code ignored;
  std::filesystem::remove(path(name), ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzzing
