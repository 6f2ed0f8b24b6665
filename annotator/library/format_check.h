#pragma once
// The check of the whole library before annotation: Name line shape, residue letters,
// modification text and names, inline marks, glycan units, peak lines. Every faulty record is
// named, one block of messages per record in file order.

#include <vector>

namespace velmora {

struct AnnotatorContext;
class LibraryText;
class ThreadContexts;
class WorkerThreads;

struct LibraryCheck {
  long long records = 0;           // records read, the faulty ones included
  std::vector<long long> faulty;   // 0-based ordinals of the faulty records, in file order
};

// Reads the input library into `library` (read once, for the annotation too) and checks it;
// `check` (optional) receives what was found. 1 when the annotation may go on: no record is
// faulty, or some are and the run sets them aside (--skip-invalid). A library in which no
// record starts is a failure. `contexts` (optional) keeps the threads' contexts for the
// annotation. The library's line index is made on the way. `workers` (optional): the run's
// threads, which the check's pool works on.
int checkLibraryFormat(AnnotatorContext& ctx, LibraryText& library, LibraryCheck* check = nullptr,
                       ThreadContexts* contexts = nullptr, WorkerThreads* workers = nullptr);

}  // namespace velmora
