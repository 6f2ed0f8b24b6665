#include "library/output_file.h"

#include <zlib.h>

namespace velmora {

struct GzipMembers::Stream {
  z_stream z{};
  bool ready = false;
  Stream() { ready = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                                  Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Stream() {
    if (ready) deflateEnd(&z);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
};

GzipMembers::GzipMembers() : stream_(std::make_unique<Stream>()) {}
GzipMembers::~GzipMembers() = default;

bool GzipMembers::append(std::string_view text, std::string& out) {
  z_stream& z = stream_->z;
  if (!stream_->ready || deflateReset(&z) != Z_OK) return false;
  const size_t at = out.size();
  out.resize(at + deflateBound(&z, static_cast<uLong>(text.size())) + 32);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
  z.avail_out = static_cast<uInt>(out.size() - at);
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
    out.resize(at);
    return false;
  }
  out.resize(out.size() - z.avail_out);
  return true;
}

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path) {
  gzip_.reset();
  if (!file_.create(path)) return false;
  if (endsWith(path, ".gz")) gzip_ = std::make_unique<GzipMembers>();
  return true;
}

bool OutputFile::openDescriptor(int fd) {
  gzip_.reset();
  return file_.adopt(fd, "-");
}

bool OutputFile::append(std::string_view bytes) {
  if (!file_.isOpen()) return false;
  if (gzip_) {
    if (bytes.empty()) return true;
    compressed_.clear();
    if (!gzip_->append(bytes, compressed_)) return false;
    bytes = compressed_;
  }
  return file_.write(bytes);
}

bool OutputFile::appendMembers(std::string_view members) {
  return file_.isOpen() && file_.write(members);
}

bool OutputFile::commit() { return file_.commit(); }

void OutputFile::discard() { file_.discard(); }

}  // namespace velmora
