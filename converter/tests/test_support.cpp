#include "test_support.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace trascon::testing {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "trascon-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot create a scratch directory");
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& content) const {
  const std::string target = file(name);
  std::ofstream out(target, std::ios::binary);
  out << content;
  return target;
}

void ScratchDir::copyFixtures(const std::string& folder) const {
  for (const auto& entry : std::filesystem::directory_iterator(fixturePath(folder)))
    std::filesystem::copy_file(entry.path(), path_ / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

std::string fixturePath(const std::string& relative) { return std::string(TRASCON_FIXTURES) + "/" + relative; }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string tableRow(int width, const std::map<int, std::string>& cells) {
  std::string row;
  for (int i = 0; i < width; ++i) {
    if (i > 0) row += '\t';
    auto it = cells.find(i);
    if (it != cells.end()) row += it->second;
  }
  return row;
}

ConverterJob makeJob(const std::string& input_path, const std::string& engine, std::ostringstream& console) {
  ConverterJob job;
  job.input_path = input_path;
  job.engine = engine;
  job.console = &console;
  return job;
}

}  // namespace trascon::testing
