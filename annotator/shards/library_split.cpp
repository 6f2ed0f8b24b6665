/*
 * Cuts a library into part files that hold consecutive runs of its records, byte for byte, each
 * under a part line with its place and fingerprints. splitLibrary first checks the folder, the
 * input and the library's format, and only then makes the folder and writes. One scanner moves
 * through the text once, and the record it has read ahead is where the next part begins. A
 * WrittenParts object removes the finished parts on each early return, until the split marks them
 * as kept.
 */
#include "shards/library_split.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "chemistry/annotator_context.h"
#include "chemistry/builtin_tables.h"
#include "chemistry/dictionaries.h"
#include "core/stop_signal.h"
#include "library/format_check.h"
#include "library/library_text.h"
#include "library/output_file.h"
#include "library/part_line.h"
#include "library/record_lines.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// A new or empty folder: parts of an earlier split must not mix with these.
bool folderUsable(Diagnostics& ctx, const std::string& folder) {
  std::error_code ec;
  const fs::file_status st = fs::status(folder, ec);
  if (!fs::exists(st)) return true;
  if (!fs::is_directory(st)) {
    logFailure(ctx, "! " + folder + " exists and is no folder.\n");
    return false;
  }
  // An error while looking into the folder counts as not empty, so a folder that cannot be read is
  // refused too.
  if (!fs::is_empty(folder, ec) || ec) {
    logFailure(ctx, "! " + folder + " is not empty: the parts go into a new or empty folder.\n");
    return false;
  }
  return true;
}

// The parts written so far, removed again when the split fails.
struct WrittenParts {
  // A path is added after its part is committed, so the destructor removes files this split wrote
  // and no others.
  std::vector<std::string> paths;
  std::string made_folder;  // the folder, when the split made it
  bool kept = false;
  ~WrittenParts() {
    if (kept) return;
    std::error_code ec;
    for (const std::string& p : paths) fs::remove(p, ec);
    if (!made_folder.empty()) fs::remove(made_folder, ec);  // only when empty again
  }
};

// The steps stop at the first failure, so commit is reached only when both the part line and the
// records were taken.
bool writePart(const std::string& path, const PartLine& line, std::string_view records) {
  OutputFile file;
  return file.open(path) && file.append(partLineText(line) + "\n") && file.append(records) &&
         file.commit();
}

}  // namespace

std::string partPath(const std::string& folder, int64_t index) {
  return (fs::path(folder) / ("part-" + std::to_string(index) + ".msp")).string();
}

int splitLibrary(AnnotatorContext& ctx, int64_t parts, const std::string& folder,
                 SplitResult& result) {
  if (!folderUsable(ctx, folder)) return 0;
  std::error_code ec;
  // An input path of "-" names no file and skips this test.
  if (ctx.input_path != "-" &&
      (!fs::exists(ctx.input_path, ec) || fs::is_directory(ctx.input_path, ec))) {
    logFailure(ctx, "! input " + ctx.input_path + " not found.\n");
    return 0;
  }
  setConstants(ctx);
  if (!loadRunTables(ctx)) return 0;
  LibraryText library;
  LibraryCheck check;
  if (!checkLibraryFormat(ctx, library, &check)) return 0;
  result.records = check.records;
  result.refused = static_cast<int64_t>(check.faulty.size());

  WrittenParts written;
  // Made only after the format check has passed, so a refused library leaves no new folder behind.
  if (!fs::exists(folder, ec)) {
    // create_directories also returns false without an error when it had nothing to make, so the
    // error code decides.
    if (!fs::create_directories(folder, ec) && ec) {
      logFailure(ctx, "! " + folder + " cannot be made: " + ec.message() + ".\n");
      return 0;
    }
    written.made_folder = folder;
  }
  const std::string_view text = library.text();
  PartLine line;
  line.count = parts;
  line.total_records = result.records;
  // Taken over the whole text and the same in each part: the merge compares it to tell parts of
  // different libraries apart.
  line.library = libraryFingerprint(text);
  LibraryScanner scanner(text, library.linesBefore());
  RecordLines record;
  // From here on `record` is the next record not yet in a part, and `more` tells whether there is
  // one.
  bool more = scanner.next(record);
  for (int64_t index = 1; index <= parts; ++index) {
    if (stopSignal()) {
      logFailure(ctx, std::string("! stopped by ") + stopSignalName(stopSignal()) +
                          "; no parts written.\n");
      return 0;
    }
    line.index = index;
    // The remainder goes to the first parts, one record each: 10 records in 3 parts give 4, 3 and
    // 3; 2 records in 3 parts give 1, 1 and 0.
    line.records = result.records / parts + (index <= result.records % parts ? 1 : 0);
    // A part past the records begins where the library ends.
    line.lines_before = more ? record.lines[0].number - 1 : scanner.linesRead();
    // The part is one slice of the library text, so nothing is copied or formatted anew. An empty
    // part has begin and end at the same place.
    const char* begin = more ? record.raw.data() : text.data() + text.size();
    const char* end = begin;
    for (int64_t i = 0; i < line.records && more; ++i) {
      // Must come before the scanner moves on, since next() overwrites the record.
      end = record.raw.data() + record.raw.size();
      more = scanner.next(record);
    }
    const std::string path = partPath(folder, index);
    const std::string_view records(begin, static_cast<size_t>(end - begin));
    line.text = libraryFingerprint(records);
    if (!writePart(path, line, records)) {
      logFailure(ctx, "! " + path + " cannot be written (is the disk full?); no parts written.\n");
      return 0;
    }
    written.paths.push_back(path);
    // Records in the parts before the next one: 0, 4 and 7 for parts of 4, 3 and 3. The merge
    // checks its running count against it.
    line.first_record += line.records;
  }
  // Asked after the last part is written, so that it covers the whole time of reading.
  if (!library.unchanged()) {
    logFailure(ctx, "! " + ctx.input_path +
                        " changed (size or modification time) while the split read it; no parts "
                        "written.\n");
    return 0;
  }
  written.kept = true;
  return 1;
}

}  // namespace velmora
