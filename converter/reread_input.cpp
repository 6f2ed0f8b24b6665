/*
 * Judges a path by its file type alone, without opening it.
 */
#include "reread_input.h"

#include <sys/stat.h>

namespace trascon {

std::string notRereadableText(const std::string& path, std::string_view read_again, bool folders_too) {
  struct stat info {};
  // A failed stat also gives empty text: checkResultTable reports a missing file when its own open
  // fails.
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || (S_ISDIR(info.st_mode) && !folders_too))
    return {};
  return path + " is no regular file (a pipe, a FIFO or a device): " + std::string(read_again) +
         " read more than once; give it as a file.\n";
}

}  // namespace trascon
