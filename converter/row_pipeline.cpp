#include "row_pipeline.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "conversion_report.h"

namespace trascon {

namespace {

struct RowBatch {
  long long first_line = 0;  // file line number of lines[0]
  std::vector<std::string> lines;
  std::vector<RowOutcome> outcomes;
  std::exception_ptr failure;  // thrown while converting, thrown again when put out
  bool done = false;
};

void convertBatch(RowBatch& batch, const RowConversion& convert, SpectrumReader& reader) {
  try {
    batch.outcomes.reserve(batch.lines.size());
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      const long long line_number = batch.first_line + static_cast<long long>(i);
      batch.outcomes.push_back(batch.lines[i].empty() ? RowOutcome{}
                                                      : convert(batch.lines[i], line_number, reader));
    }
  } catch (...) {
    batch.failure = std::current_exception();
  }
  batch.lines = {};
}

// The batches read and not yet put out, in table order, and the threads that convert them. The
// calling thread reads, puts out and, while it waits for the oldest batch, converts too; so
// `threads` 1 starts no thread at all.
class BatchPool {
 public:
  BatchPool(int threads, const RowConversion& convert) : threads_(threads), convert_(convert) {}
  BatchPool(const BatchPool&) = delete;
  BatchPool& operator=(const BatchPool&) = delete;
  ~BatchPool() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  bool full() const { return in_flight_.size() >= static_cast<std::size_t>(threads_) * kBatchesPerThread; }
  bool empty() const { return in_flight_.empty(); }

  void submit(std::unique_ptr<RowBatch> batch) {
    {
      const std::lock_guard lock(mutex_);
      pending_.push_back(batch.get());
    }
    in_flight_.push_back(std::move(batch));
    // A thread more for every batch until there are enough: a small table starts few.
    if (static_cast<int>(workers_.size()) < threads_ - 1) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        // No thread to be had: the calling thread converts the batch itself.
      }
    }
    work_ready_.notify_one();
  }

  // The oldest batch, converted; it is the caller's until the next call.
  std::unique_ptr<RowBatch> takeOldest() {
    RowBatch& oldest = *in_flight_.front();
    std::unique_lock lock(mutex_);
    while (!oldest.done) {
      if (pending_.empty())
        batch_done_.wait(lock);
      else
        convertNext(lock, reader_);
    }
    lock.unlock();
    std::unique_ptr<RowBatch> taken = std::move(in_flight_.front());
    in_flight_.pop_front();
    return taken;
  }

 private:
  void work() {
    SpectrumReader reader;
    std::unique_lock lock(mutex_);
    while (true) {
      work_ready_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (stopping_) return;
      convertNext(lock, reader);
      batch_done_.notify_one();
    }
  }

  // Takes the first batch no thread has taken and converts it with the mutex released.
  void convertNext(std::unique_lock<std::mutex>& lock, SpectrumReader& reader) {
    RowBatch* batch = pending_.front();
    pending_.pop_front();
    lock.unlock();
    convertBatch(*batch, convert_, reader);
    lock.lock();
    batch->done = true;
  }

  const int threads_;
  const RowConversion& convert_;
  SpectrumReader reader_;  // the calling thread's
  // The calling thread's alone: what it read and has not put out.
  std::deque<std::unique_ptr<RowBatch>> in_flight_;
  std::vector<std::thread> workers_;
  // Under the mutex: the batches no thread has taken yet, each batch's done flag, the stop.
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable batch_done_;
  std::deque<RowBatch*> pending_;
  bool stopping_ = false;
};

// The count each fate adds to, in the order of RowFate; written rows are counted by the output.
constexpr long long ConversionCounts::*kFateCounts[] = {
    nullptr,
    nullptr,
    &ConversionCounts::not_rank_one,
    &ConversionCounts::no_spectrum,
    &ConversionCounts::below_threshold,
    &ConversionCounts::site_not_n,
    &ConversionCounts::incomplete_spectrum,
    &ConversionCounts::modification_off_residue,
    &ConversionCounts::unknown_modification,
    &ConversionCounts::unusable_name_fields,
    &ConversionCounts::field_count,
    &ConversionCounts::glycan_counts,
    &ConversionCounts::unreadable_spectrum,
};
static_assert(std::size(kFateCounts) == static_cast<std::size_t>(RowFate::kUnreadableSpectrum) + 1);

// A cell of the list of rows not written: its tabs and line ends would break the list's rows.
std::string listCell(std::string_view text) {
  std::string cell(text);
  for (char& c : cell)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return cell;
}

// Puts a converted batch out; false when a record could not be written.
bool putOut(ConverterJob& job, MspOutput& output, MspOutput* not_written, RowBatch& batch,
            std::set<std::string>& notes_said) {
  if (batch.failure) std::rethrow_exception(batch.failure);
  for (std::size_t i = 0; i < batch.outcomes.size(); ++i) {
    const RowOutcome& row = batch.outcomes[i];
    const long long line_number = batch.first_line + static_cast<long long>(i);
    if (job.on_row) job.on_row(line_number - 1);
    if (row.fate == RowFate::kNotARow) continue;
    ++job.counts.rows;
    if (!row.note.empty() && notes_said.insert(row.note).second) *job.console << row.note;
    *job.console << row.messages;
    noteUnknownModifications(job, row.unknown, line_number);
    if (auto count = kFateCounts[static_cast<std::size_t>(row.fate)]) ++(job.counts.*count);
    if (row.fate == RowFate::kWritten) {
      if (!output.write(row.record)) return false;
    } else if (not_written != nullptr) {
      not_written->write(std::to_string(line_number) + "\t" + listCell(row.spectrum) + "\t" +
                         listCell(fateReason(job, row.fate)) + "\n");
    }
  }
  return true;
}

}  // namespace

bool convertRows(ConverterJob& job, LineReader& table, MspOutput& output, int threads,
                 const RowConversion& convert, MspOutput* not_written) {
  BatchPool pool(threads < 1 ? 1 : threads, convert);
  std::set<std::string> notes_said;
  long long line_number = 1;  // the header's
  bool more = true;
  while (more || !pool.empty()) {
    if (more && !pool.full()) {
      auto batch = std::make_unique<RowBatch>();
      batch->first_line = line_number + 1;
      std::string line;
      while (batch->lines.size() < static_cast<std::size_t>(kRowsPerBatch) && (more = table.next(line))) {
        batch->lines.push_back(std::move(line));
        ++line_number;
      }
      if (!batch->lines.empty()) pool.submit(std::move(batch));
      continue;
    }
    std::unique_ptr<RowBatch> oldest = pool.takeOldest();
    if (!putOut(job, output, not_written, *oldest, notes_said)) return false;
  }
  return true;
}

}  // namespace trascon
