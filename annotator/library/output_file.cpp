/*
 * Passes appended bytes straight to the guarded file or, for a path ending in ".gz", through a
 * GzipGroups that holds text back and hands over finished members. Compressed sizes are counted in
 * uncompressed text, and the list of member ends ties those positions to file positions. A file
 * must be open before append(), and commit() writes the held text first.
 */
#include "library/output_file.h"


namespace velmora {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path, FileNaming naming) {
  gzip_.reset();
  if (!file_.create(path, naming)) return false;
  member_ends_.clear();
  if (endsWith(path, ".gz")) gzip_ = std::make_unique<GzipGroups>(compress_threads_);
  return true;
}

// A descriptor brings no path ending in ".gz", so its bytes are written as given.
bool OutputFile::openDescriptor(int fd) {
  gzip_.reset();
  member_ends_.clear();
  return file_.adopt(fd, "-");
}

bool OutputFile::append(std::string_view bytes) {
  if (!file_.isOpen()) return false;
  if (gzip_)
    return gzip_->add(bytes, [this](std::string_view member, size_t text) {
      return appendMember(member, text);
    });
  return file_.write(bytes);
}

bool OutputFile::appendMember(std::string_view member, size_t text_bytes) {
  if (!file_.write(member)) return false;
  const int64_t text_end = (member_ends_.empty() ? 0 : member_ends_.back().first) +
                           static_cast<int64_t>(text_bytes);
  // Noted only after a successful write, so size() does not count a member that failed.
  member_ends_.emplace_back(text_end, file_.size());
  return true;
}

int64_t OutputFile::size() const {
  if (!gzip_) return file_.size();
  return (member_ends_.empty() ? 0 : member_ends_.back().first) +
         static_cast<int64_t>(gzip_->held());
}

bool OutputFile::cutTo(int64_t size) {
  if (!gzip_) return file_.cutTo(size);
  const int64_t written = member_ends_.empty() ? 0 : member_ends_.back().first;
  if (size >= written) {
    gzip_->dropHeldTo(static_cast<size_t>(size - written));
    return size - written <= static_cast<int64_t>(gzip_->held());
  }
  // Back to the last member that ends there or before: members are cut only whole.
  while (!member_ends_.empty() && member_ends_.back().first > size) member_ends_.pop_back();
  // Held text follows the members just cut, so none of it may stay.
  gzip_->dropHeldTo(0);
  // With members ending at text 100 and 250, cutTo(180) keeps the first and returns false;
  // cutTo(100) keeps the same one and returns true.
  const bool cut = file_.cutTo(member_ends_.empty() ? 0 : member_ends_.back().second);
  return cut && (member_ends_.empty() ? 0 : member_ends_.back().first) == size;
}

bool OutputFile::commit() {
  // The text held back as the last member; when it cannot be written the records before it
  // are still moved into place, as after any failed write.
  const bool finished = !gzip_ || !file_.isOpen() ||
                        gzip_->finish([this](std::string_view member, size_t text) {
                          return appendMember(member, text);
                        });
  gzip_.reset();
  // The file's commit() stands first so that it runs even when the last member failed.
  return file_.commit() && finished;
}

void OutputFile::discard() {
  gzip_.reset();
  file_.discard();
}

}  // namespace velmora
