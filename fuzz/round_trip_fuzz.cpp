// The whole annotator run on any input, and its round trip: the annotated library annotated
// again must get the same labels.
//
// The dictionaries are loaded once (annotator_run.h). The input is annotated at 20 ppm with
// --skip-invalid, so that one faulty record leaves the others to be annotated. When records
// were written, that output is annotated again (without --skip-invalid: every record Velmora
// wrote must pass its own check). A peak line that already holds an annotation is written with
// the new labels in front, a blank, and the old annotation text inside the same quotes; so in
// both outputs the labels of this run stand between a peak line's first double quote and the
// first blank or double quote after it. The round trip holds when the second output has the
// same records (by Name line) with as many peak lines each, and every peak line has the same
// labels in front as in the first output. A crash, a sanitizer report, a refused second run
// or a difference is a finding.

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "annotator_run.h"
#include "chemistry/annotator_context.h"
#include "library/format_check.h"
#include "library/library_text.h"
#include "library/rejected_records.h"
#include "pipeline/annotate_library.h"
#include "text_lines.h"
#include "workspace.h"

namespace {

using fuzzing::finding;
using fuzzing::Workspace;

const Workspace& workspace() {
  static const Workspace folder("fuzz-round_trip");
  return folder;
}

struct Annotation {
  bool succeeded = false;
  long long records_written = 0;
  long long records_set_aside = 0;
  std::string output;
  std::string assay;  // the assay library of the first run
  std::string log;
};

// Every row of the assay library has the header's 16 cells, no control character, finite
// m/z, intensity and retention time, a relative intensity of at most 10,000 and decoy 0.
void checkAssay(const std::string& table) {
  std::string_view text = table;
  const std::string_view header = fuzzing::nextLine(text);
  if (!fuzzing::startsWith(header, "PrecursorMz\tProductMz\tLibraryIntensity\t"))
    finding("the assay library begins with " + std::string(header.substr(0, 200)));
  while (!text.empty()) {
    const std::string_view line = fuzzing::nextLine(text);
    std::vector<std::string_view> cells;
    for (std::string_view rest = line;;) {
      const size_t tab = rest.find('\t');
      cells.push_back(rest.substr(0, tab));
      if (tab == std::string_view::npos) break;
      rest.remove_prefix(tab + 1);
    }
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') finding("a control character in an assay row");
    if (cells.size() != 16) {
      finding("an assay row of " + std::to_string(cells.size()) + " cells: " + std::string(line.substr(0, 200)));
      continue;
    }
    for (size_t k : {0u, 1u, 2u, 3u}) {
      const std::string cell(cells[k]);
      char* end = nullptr;
      const double v = std::strtod(cell.c_str(), &end);
      if (cell.empty() || *end != '\0' || !std::isfinite(v) || (k == 2 && (v <= 0 || v > 10000.0)))
        finding("assay row cell " + std::to_string(k + 1) + " \"" + cell.substr(0, 60) + "\"");
    }
    if (cells[14] != "0") finding("an assay row that is no target");
  }
}

// A run as `Velmora <input> <output> -r 20ppm -p n [--skip-invalid]` makes it once the
// dictionaries are loaded: the format check, then the annotation.
Annotation annotate(const std::string& input, const std::string& output, bool skip_invalid) {
  const Workspace& folder = workspace();
  folder.remove(output);
  folder.remove(output + ".rejected.msp");
  std::vector<std::string> args = {folder.path(input), folder.path(output), "-r", "20ppm",
                                   "-p", "n"};
  if (skip_invalid) args.push_back("--skip-invalid");
  velmora::AnnotatorContext ctx;
  fuzzing::prepareContext(ctx, args);
  Annotation result;
  velmora::LibraryText library;
  velmora::LibraryCheck check;
  if (velmora::checkLibraryFormat(ctx, library, &check)) {
    velmora::OutputFile out, set_aside;
    std::unique_ptr<velmora::RejectedRecords> rejected;
    if (skip_invalid && set_aside.open(velmora::rejectedPath(ctx.output_path)))
      rejected = std::make_unique<velmora::RejectedRecords>(set_aside, std::move(check.faulty));
    velmora::RecordFiles files{out};
    // The first run also writes the assay library, whose rows are checked below.
    velmora::OutputFile assay;
    if (skip_invalid) {
      ctx.assay.path = folder.path(output + ".assay.tsv");
      ctx.assay.ions = {true, true, true, true};
      folder.remove(output + ".assay.tsv");
      if (assay.open(ctx.assay.path)) files.assay = &assay;
    }
    result.succeeded = out.open(ctx.output_path) &&
        velmora::annotateLibrary(ctx, library, files, [&](const velmora::WrittenRecord&, const velmora::GatheredRecord*) {
          ++result.records_written;
        }, rejected.get()) == 1;
    if (rejected) result.records_set_aside = rejected->count();
  }
  result.output = fuzzing::readFile(folder.path(output));
  if (skip_invalid && result.succeeded) result.assay = fuzzing::readFile(folder.path(output + ".assay.tsv"));
  result.log = ctx.log;
  return result;
}

struct OutputRecord {
  std::string_view name_line;
  std::vector<std::string_view> peak_lines;
};

// The records of an annotated library as Velmora writes them: a Name line, header lines up to
// the "Num peaks: " line, the peak lines and an empty line.
std::vector<OutputRecord> writtenRecords(std::string_view library) {
  std::vector<OutputRecord> records;
  bool in_peaks = false;
  while (!library.empty()) {
    const std::string_view line = fuzzing::nextLine(library);
    if (fuzzing::startsWith(line, "Name: ")) {
      records.push_back({line, {}});
      in_peaks = false;
    } else if (records.empty()) {
      finding("an output line outside every record: " + std::string(line.substr(0, 200)));
    } else if (in_peaks) {
      if (line.empty())
        in_peaks = false;
      else
        records.back().peak_lines.push_back(line);
    } else if (fuzzing::startsWith(line, "Num peaks: ") ||
               fuzzing::startsWith(line, "Num Peaks: ")) {
      in_peaks = true;
    }
  }
  return records;
}

// The labels a run wrote on a peak line.
std::string_view labelsInFront(std::string_view peak_line) {
  const size_t quote = peak_line.find('"');
  if (quote == std::string_view::npos) return {};
  const std::string_view field = peak_line.substr(quote + 1);
  return field.substr(0, field.find_first_of(" \""));
}

void compareLabels(const std::string& first, const std::string& second) {
  const std::vector<OutputRecord> a = writtenRecords(first);
  const std::vector<OutputRecord> b = writtenRecords(second);
  if (a.size() != b.size())
    finding("the second output has " + std::to_string(b.size()) + " records, the first " +
            std::to_string(a.size()));
  for (size_t r = 0; r < a.size(); ++r) {
    const std::string record = "record " + std::to_string(r + 1) + " (" +
                               std::string(a[r].name_line.substr(0, 200)) + ")";
    if (a[r].name_line != b[r].name_line) finding(record + ": the Name line changed");
    if (a[r].peak_lines.size() != b[r].peak_lines.size())
      finding(record + ": " + std::to_string(b[r].peak_lines.size()) +
              " peak lines in the second output, " + std::to_string(a[r].peak_lines.size()) +
              " in the first");
    for (size_t p = 0; p < a[r].peak_lines.size(); ++p) {
      const std::string_view before = labelsInFront(a[r].peak_lines[p]);
      const std::string_view after = labelsInFront(b[r].peak_lines[p]);
      if (before.empty()) finding(record + ", peak line " + std::to_string(p + 1) + ": no labels");
      if (before != after)
        finding(record + ", peak line " + std::to_string(p + 1) + ": labels \"" +
                std::string(before.substr(0, 300)) + "\" became \"" +
                std::string(after.substr(0, 300)) + "\"");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  workspace();
  fuzzing::shippedTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  workspace().write("input.msp", data, size);
  const Annotation first = annotate("input.msp", "first.msp", true);
  if (!first.succeeded || first.records_written == 0) return 0;
  checkAssay(first.assay);
  const Annotation second = annotate("first.msp", "second.msp", false);
  if (!second.succeeded)
    finding("Velmora refuses its own output: " + second.log.substr(0, 2000));
  if (second.records_written != first.records_written || second.records_set_aside != 0)
    finding("the second run annotated " + std::to_string(second.records_written) +
            " records, the first " + std::to_string(first.records_written));
  compareLabels(first.output, second.output);
  return 0;
}
