/*
 * Reads the start of a file, unpacks it if it begins with the gzip magic bytes, and walks its
 * lines to the first peak line. That one line decides: the answer is true when it has no double
 * quote. A file that cannot be opened, is not regular or ends before such a line gives false.
 */
#include "library/earlier_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <string_view>

namespace velmora {

namespace {

// The beginning of the file is enough: the first record with peaks decides.
constexpr size_t kLookBytes = size_t{256} << 10;

std::string readStart(const std::string& path) {
  std::string bytes;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer before fstat could turn it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    bytes.resize(kLookBytes);
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  return bytes;
}

// The text of the first gzip members in `bytes`, at most kLookBytes of it.
std::string inflated(const std::string& bytes) {
  std::string text(kLookBytes, '\0');
  z_stream z{};
  // 15 is the largest window; adding 32 lets zlib detect the gzip header itself.
  if (inflateInit2(&z, 15 + 32) != Z_OK) return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(text.data());
  z.avail_out = static_cast<uInt>(text.size());
  while (z.avail_out > 0 && z.avail_in > 0) {
    const int status = inflate(&z, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      // The reset keeps the input and output positions, so the next member's text follows on.
      if (inflateReset(&z) != Z_OK) break;
      continue;
    }
    if (status != Z_OK) break;
  }
  // avail_out is the part left unfilled, so input cut mid-stream still yields the text decoded
  // before the cut.
  text.resize(text.size() - z.avail_out);
  inflateEnd(&z);
  return text;
}

}  // namespace

bool holdsUnannotatedRecords(const std::string& path) {
  std::string text = readStart(path);
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0x1f &&
      static_cast<unsigned char>(text[1]) == 0x8b)
    text = inflated(text);
  enum { kBetween, kHeader, kPeaks } at = kBetween;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t feed = rest.find('\n');
    if (feed == std::string_view::npos) break;  // a line cut by the look's end decides nothing
    std::string_view line = rest.substr(0, feed);
    rest.remove_prefix(feed + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    switch (at) {
      case kBetween:
        if (line.starts_with("Name: ")) at = kHeader;
        break;
      case kHeader:
        if (line.starts_with("Num peaks: ") || line.starts_with("Num Peaks: ")) at = kPeaks;
        break;
      case kPeaks:
        // A record without peak lines decides nothing: the search goes on at the next Name line.
        if (line.empty()) {
          at = kBetween;
          break;
        }
        return line.find('"') == std::string_view::npos;
    }
  }
  return false;
}

}  // namespace velmora
