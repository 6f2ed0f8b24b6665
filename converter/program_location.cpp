/*
 * Finds the running program's directory through Linux's /proc/self/exe link and derives the data
 * folder from it.
 */
#include "program_location.h"

#include <unistd.h>

#include <vector>

namespace trascon {

std::string programDirectory() {
  std::vector<char> buffer(4096);
  while (true) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink cuts a long path without saying so; a result that fills the buffer may be cut, so
    // it is read again with twice the room.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), static_cast<std::size_t>(length));
      std::size_t slash = path.rfind('/');
      return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string installedDataDirectory() {
  const std::string directory = programDirectory();
  return directory.empty() ? std::string() : directory + "../share/velmora";
}

}  // namespace trascon
