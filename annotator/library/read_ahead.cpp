#include "library/read_ahead.h"

#include <sys/stat.h>

#include <new>
#include <system_error>

#include "library/library_text.h"

namespace velmora {

LibraryReadAhead::LibraryReadAhead(LibraryText& library, const std::string& path, size_t threads) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  try {
    reading_ = std::async(std::launch::async, [&library, path, threads] {
      ReadAheadResult result;
      result.opened = library.open(path);
      if (!result.opened) return result;
      try {
        library.indexLines(threads);
        result.indexed = true;
      } catch (const std::bad_alloc&) {
        // The check counts them again and says why it cannot.
      }
      return result;
    });
  } catch (const std::system_error&) {
    // No thread to be had: the check reads the library itself.
  } catch (const std::bad_alloc&) {
  }
}

LibraryReadAhead::~LibraryReadAhead() {
  if (reading_.valid()) reading_.wait();
}

std::optional<ReadAheadResult> LibraryReadAhead::wait() {
  if (!reading_.valid()) return std::nullopt;
  return reading_.get();
}

}  // namespace velmora
