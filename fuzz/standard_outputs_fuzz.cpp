// The annotation of any input with the mzSpecLib file and the quality report on, as
// `Velmora <input> <output> -r 20ppm -p n --skip-invalid --mzspeclib <file> --report <page>`
// makes them once the dictionaries are loaded (annotator_run.h). The mzSpecLib file is read
// line by line against its grammar: the library header, then per record written a block under
// the next key, each line a section header, an attribute (MS term, name, value, no control
// character, finite numbers where the term takes one) or a peak (m/z, intensity, and
// annotations that each match the mzPAF 1.0.1 expression), blocks apart by one empty line. The
// page must be whole and hold no '<' that begins anything but the tags the report writes: a
// name or text of the input that reached the page unescaped is a finding.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "annotator_run.h"
#include "chemistry/annotator_context.h"
#include "library/format_check.h"
#include "library/library_text.h"
#include "library/output_file.h"
#include "library/rejected_records.h"
#include "pipeline/annotate_library.h"
#include "report/quality_report.h"
#include "run_report/run_summary.h"
#include "test_support/mzpaf_grammar.h"
#include "text_lines.h"
#include "workspace.h"

namespace {

using fuzzing::finding;
using fuzzing::startsWith;
using fuzzing::Workspace;

// The folder is made on the first call and lives until the process ends, so inputs share it and
// files left by one input are still there for the next.
const Workspace& workspace() {
  static const Workspace folder("fuzz-standard_outputs");
  return folder;
}

// The view is copied because strtod needs a terminating null. The whole text must be consumed:
// "12.5" passes, while "12.5x", "nan" and "1e999" (which overflows to infinity) fail. The empty
// text needs its own test, since strtod would leave end on the terminating null as it does after a
// complete number.
bool finiteNumber(std::string_view text) {
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && std::isfinite(v);
}

// Each annotation of a peak line's third field: commas apart outside brackets and braces.
std::vector<std::string_view> annotations(std::string_view field) {
  // A comma counts as a separator only at depth 0, so "a,b{c,d}" yields "a" and "b{c,d}".
  std::vector<std::string_view> out;
  int depth = 0;
  size_t from = 0;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '[' || field[i] == '{') ++depth;
    if (field[i] == ']' || field[i] == '}') --depth;
    if (field[i] == ',' && depth == 0) {
      out.push_back(field.substr(from, i - from));
      from = i + 1;
    }
  }
  // The piece after the last separator has no comma to end it. A field without commas comes back
  // whole, and an empty field gives one empty annotation, which the caller also holds against the
  // grammar.
  out.push_back(field.substr(from));
  return out;
}

// Walks the file as a state machine: `in` names the section the previous lines opened, and each
// line must be allowed in that state. The analyte and interpretation sections may be absent, but
// an interpretation needs an analyte before it. `records` is the number of records the annotation
// reported as written.
void checkMzSpecLib(const std::string& file, long long records) {
  // [group]CV:accession|name=value, the value a text or a term (UO:0000010|second).
  static const std::regex attribute(R"(^(\[[0-9]+\])?[A-Z]+:[0-9]{7}\|[^=|]+=.+$)");
  std::string_view text = file;
  if (fuzzing::nextLine(text) != "<mzSpecLib>") finding("the mzSpecLib file does not begin with <mzSpecLib>");
  enum class In { kHeader, kSpectrum, kAnalyte, kInterpretation, kPeaks, kBetween } in = In::kHeader;
  long long spectra = 0;
  int line_number = 1;
  while (!text.empty()) {
    const std::string_view line = fuzzing::nextLine(text);
    ++line_number;
    const std::string where = "mzSpecLib line " + std::to_string(line_number) + " \"" +
                              std::string(line.substr(0, 200)) + "\": ";
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would count as control characters.
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') finding(where + "a control character");
    if (startsWith(line, "<Spectrum=")) {
      if (in != In::kHeader && in != In::kBetween) finding(where + "a block not after an empty line");
      // The counter rises with each block, so keys must run 1, 2, 3 without gap or repeat.
      if (line != "<Spectrum=" + std::to_string(++spectra) + ">") finding(where + "not the next key");
      in = In::kSpectrum;
    } else if (line.empty()) {
      // Only a peak section may be closed by an empty line, even one with no peaks. A second empty
      // line in a row is met in kBetween and is a finding too.
      if (in != In::kPeaks) finding(where + "an empty line inside a block");
      in = In::kBetween;
    } else if (line == "<Analyte=1>") {
      if (in != In::kSpectrum) finding(where + "an analyte out of place");
      in = In::kAnalyte;
    } else if (line == "<Interpretation=1>") {
      if (in != In::kAnalyte) finding(where + "an interpretation out of place");
      in = In::kInterpretation;
    } else if (line == "<Peaks>") {
      if (in == In::kHeader || in == In::kBetween || in == In::kPeaks) finding(where + "peaks out of place");
      in = In::kPeaks;
    } else if (in == In::kPeaks) {
      const size_t tab1 = line.find('\t');
      // A missing first tab is passed on as npos; searching from npos + 1 would wrap to 0 and
      // start again at the front of the line.
      const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
      if (tab2 == std::string_view::npos || line.find('\t', tab2 + 1) != std::string_view::npos) {
        finding(where + "a peak line not of three fields");
      }
      // Both tabs are known to exist here, because finding() does not return.
      if (!finiteNumber(line.substr(0, tab1)) || !finiteNumber(line.substr(tab1 + 1, tab2 - tab1 - 1)))
        finding(where + "a peak's m/z or intensity is no finite number");
      for (std::string_view a : annotations(line.substr(tab2 + 1)))
        if (!std::regex_match(a.begin(), a.end(), velmora::testing::mzpafGrammar()))
          finding(where + "\"" + std::string(a.substr(0, 200)) + "\" is no mzPAF annotation");
    } else if (in == In::kBetween) {
      finding(where + "text between blocks");
    } else {
      if (!std::regex_match(line.begin(), line.end(), attribute)) finding(where + "no attribute line");
      // The number starts after the first '=' behind the term, so a leading group such as [1] does
      // not disturb it.
      for (std::string_view numeric : {"MS:1003208|", "MS:1003053|", "MS:1000041|", "MS:1003059|"}) {
        const size_t term = line.find(numeric);
        if (term != std::string_view::npos &&
            !finiteNumber(line.substr(line.find('=', term) + 1)))
          finding(where + "a number that is no finite number");
      }
    }
  }
  if (spectra != records)
    finding(std::to_string(spectra) + " spectra in the mzSpecLib file, " + std::to_string(records) +
            " records written");
  // A library without spectra may end in its header. Otherwise the last block must have reached
  // its peaks, with or without a closing empty line.
  if (spectra > 0 && in != In::kBetween && in != In::kPeaks) finding("the mzSpecLib file ends inside a block");
}

void checkPage(const std::string& page) {
  static const std::set<std::string, std::less<>> tags = {
      "b", "body", "circle", "div", "figcaption", "figure", "h1", "h2", "h3", "head", "html", "li",
      "line", "meta", "p", "path", "rect", "section", "span", "style", "svg", "table", "td",
      "text", "th", "title", "tr", "ul"};
  if (!startsWith(page, "<!DOCTYPE html>")) finding("the page does not begin with <!DOCTYPE html>");
  // The size test comes first because page.size() - 8 would wrap around on a shorter page.
  if (page.size() < 8 || page.compare(page.size() - 8, 8, "</html>\n") != 0)
    finding("the page does not end with </html>");
  for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
    size_t name = at + 1;
    if (name < page.size() && page[name] == '/') ++name;
    if (page.compare(at, 9, "<!DOCTYPE") == 0) continue;
    size_t end = name;
    while (end < page.size() && std::isalnum(static_cast<unsigned char>(page[end]))) ++end;
    // The name is the whole run of letters and digits, so "<bx" is looked up as "bx" and not as
    // "b". A '<' followed by a blank gives an empty name, which is not in the set.
    if (!tags.count(std::string_view(page).substr(name, end - name)))
      finding("an unescaped '<' in the page: \"" + page.substr(at, 80) + "\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  workspace();
  fuzzing::shippedTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Workspace& w = workspace();
  w.write("input.msp", data, size);
  // Outputs of the previous input must go first, or a run that writes less could be judged by old
  // files.
  for (const char* name : {"out.msp", "out.msp.rejected.msp", "lib.txt", "page.html"}) w.remove(name);
  velmora::AnnotatorContext ctx;
  fuzzing::prepareContext(ctx, {w.path("input.msp"), w.path("out.msp"), "-r", "20ppm", "-p", "n",
                                "--skip-invalid", "--mzspeclib", w.path("lib.txt")});
  velmora::LibraryText library;
  velmora::LibraryCheck check;
  if (!velmora::checkLibraryFormat(ctx, library, &check)) return 0;
  velmora::OutputFile out, set_aside, standard, page;
  std::unique_ptr<velmora::RejectedRecords> rejected;
  // `set_aside` is declared before `rejected`, so it is destroyed after it. If it cannot be
  // opened, `rejected` stays null and the annotation runs without it. Only check.faulty is moved
  // from; check.records is still read below.
  if (set_aside.open(velmora::rejectedPath(ctx.output_path)))
    rejected = std::make_unique<velmora::RejectedRecords>(set_aside, std::move(check.faulty));
  velmora::QualityReport quality = velmora::startQualityReport(w.path("page.html"), {}, ctx);
  velmora::RunReport report;
  report.records_read = check.records;
  velmora::RecordFiles files{out};
  if (!out.open(ctx.output_path) || !standard.open(ctx.mzspeclib_path) || !page.open(quality.path))
    finding("the outputs cannot be made");
  files.mzspeclib = &standard;
  long long written = 0;
  const int annotated = velmora::annotateLibrary(
      ctx, library, files,
      [&](const velmora::WrittenRecord& record, const velmora::GatheredRecord* figures) {
        // This count is later compared with the spectra found in the mzSpecLib file, so it must
        // rise once for each call, whether or not figures are given.
        ++written;
        velmora::addRecord(report, record.tally);
        if (figures) velmora::collectRecord(quality, record, *figures);
      },
      rejected.get(), &quality.settings);
  report.finished = annotated == 1;
  report.stages_started = true;
  if (rejected) report.records_rejected = rejected->count();
  // The page is written even when the annotation did not finish, and a failure to write it is a
  // finding in both cases. The contents of both files are checked only after a finished run.
  if (!velmora::writeQualityReport(quality, ctx, report, "20 ppm", annotated == 1, page))
    finding("the page cannot be written: " + page.error());
  if (annotated != 1) return 0;
  checkMzSpecLib(fuzzing::readFile(w.path("lib.txt")), written);
  checkPage(fuzzing::readFile(w.path("page.html")));
  return 0;
}
