// Files the converter reads more than once: the result table (for its raw files, then its rows)
// and the spectrum files (for their index, then each spectrum). What a pipe gave is gone by the
// second reading, and a FIFO without its writer would keep the run waiting for ever.
#pragma once

#include <string>
#include <string_view>

namespace trascon {

// The console line when the file at `path` is a pipe, a FIFO, a device or a socket (with
// `folders_too`, a folder as well), else nothing. `read_again` says what is read more than
// once ("the table is", "its spectra are").
std::string notRereadableText(const std::string& path, std::string_view read_again, bool folders_too);

}  // namespace trascon
