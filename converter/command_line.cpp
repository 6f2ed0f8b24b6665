/*
 * Turns the command line into a ConverterJob and the result of the run into an exit status.
 * trasconMain takes the status convention from the environment, then readArguments fills the job
 * and says which way to go; help, version, usage and bad arguments end there. Only a run whose
 * input exists, whose engine is named and whose files do not clash reaches runConversion. Options
 * for the annotator are collected in the job in the order given, and of their values only the
 * thread count, which both programs get, is checked here.
 */
#include "command_line.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "build_version.h"
#include "conversion_run.h"
#include "exit_status.h"
#include "run_plan.h"
#include "text_fields.h"

namespace trascon {

namespace {

// As a string_view it compares by text with the char pointers of argv. The match is exact, so any
// other value after the equals sign ends up as an unknown option.
constexpr std::string_view kPosixStatuses = "--exit-codes=posix";
// Shown in the message for an unknown argument. The parser does not read this list, so a keyword
// added to readArguments has to be added here as well.
constexpr const char* kKeywords =
    "MSFragger, msfragger, pGlyco, pglyco, score <threshold>, annotation, -t (--threads) <n>, "
    "-o <folder>, --spectra <folder>, -r <tolerance>, -p n, --mzspeclib <file>, --report <file.html>, "
    "--report-records <name,...>, --assay-library <file.tsv>, --assay-fragments <n>, "
    "--assay-min-fragments <n>, --assay-ions <list>, --stats <file.tsv>, --min-assigned <F>, --max-precursor-error <X>, "
    "--min-coverage <F>, --require-glycan-evidence, --exit-codes=posix, -h (--help) and -V (--version)";
// More threads than this gain nothing on any machine the converter runs on.
constexpr int kMaxThreads = 1024;

bool isHelp(std::string_view a) { return a == "-h" || a == "--help"; }
bool isVersion(std::string_view a) { return a == "-V" || a == "--version"; }

// The whole value is one decimal number: the leading part alone would take "5,5" for 5.
bool isNumber(const std::string& value) {
  // strtod would also read hexadecimal, so any x is refused first.
  if (value.empty() || value.find_first_of("xX") != std::string::npos) return false;
  // strtod skips leading blanks and reads words such as inf and nan, so the first character must
  // be a sign, a point or a digit. +inf gets past this line and fails isfinite below, as does
  // 1e999, which overflows to infinity.
  if (value.find_first_of("+-.0123456789") != 0) return false;
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  // end is the first character strtod did not use: the comma in 5,5, the terminating zero in 12.5.
  // A lone sign or point converts nothing and leaves end at the start, so it is refused too.
  return *end == '\0' && std::isfinite(number);
}

// A whole number of threads from 1 to kMaxThreads, digits only.
bool readThreadCount(const std::string& value, int& threads) {
  // At most four digits keep stoi from overflowing; 0008 is read as 8, while 00008 is refused.
  if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // threads is written before the range check, so 2000 gives false but leaves 2000 in it; a caller
  // must not use the value after false.
  threads = std::stoi(value);
  return threads >= 1 && threads <= kMaxThreads;
}

}  // namespace

// Goes over the arguments once for the status option, once for help, once for version and then in
// order to fill the job. The status option is found first, so an error met later is still reported
// by the convention asked for. After kBadArgument error holds the message and the job is only
// partly filled; the other results leave error untouched.
ArgumentResult readArguments(ConverterJob& job, int argc, const char* const* argv,
                             TrasconOptions& options, std::string& error) {
  int words = 0;  // arguments other than the status option
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == kPosixStatuses)
      options.posix_statuses = true;
    else
      ++words;
  }
  // Help is looked for before anything is judged, so it wins over version and over a bad argument
  // anywhere on the line.
  for (int i = 1; i < argc; ++i)
    if (isHelp(argv[i])) return ArgumentResult::kHelp;
  for (int i = 1; i < argc; ++i)
    if (isVersion(argv[i])) return ArgumentResult::kVersion;
  // A table alone is not enough: psm.tsv --exit-codes=posix counts as one word and gets the usage
  // text.
  if (words < 2) return ArgumentResult::kUsage;

  bool have_input = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == kPosixStatuses) continue;
    // The first argument that is neither an option nor an option's value is the table. Options may
    // therefore precede it but keywords may not: in -t 4 psm.tsv MSFragger the 4 belongs to -t and
    // psm.tsv is the input, while a leading MSFragger would be taken as the path. A lone dash also
    // counts as a path.
    if (!have_input && (argument.size() < 2 || argument[0] != '-')) {
      job.input_path = argument;
      have_input = true;
    } else if (argument == "pGlyco" || argument == "pglyco") {
      job.engine = "pglyco";
    } else if (argument == "MSFragger" || argument == "msfragger") {
      job.engine = "msfragger";
    } else if (argument == "annotation") {
      job.annotate = 1;
    } else if (argument == "--require-glycan-evidence") {
      // This annotator option has no value, so it must stay out of the branch below, which would
      // take the next argument with it.
      job.annotator_options.push_back(argument);
    } else if (argument == "-r" || argument == "-p" || argument == "--mzspeclib" ||
               argument == "--report" || argument == "--report-records" || argument == "--stats" ||
               argument == "--min-assigned" || argument == "--max-precursor-error" ||
               argument == "--min-coverage" || argument == "--assay-library" || argument == "--assay-fragments" ||
               argument == "--assay-min-fragments" || argument == "--assay-ions") {
      // The annotator's tolerance, silence, mzSpecLib, report, table and filter options, with
      // their values, go to its command line; Velmora judges the values.
      if (i + 1 >= argc) {
        error = "Trascon: option " + argument +
                " needs a value, as in -r 0.4Da, -r 10ppm, -p n or --mzspeclib lib.mzSpecLib.txt.";
        return ArgumentResult::kBadArgument;
      }
      // Option and value stay next to each other as two arguments, and the increment steps over
      // the value so that the loop does not read it as a keyword.
      job.annotator_options.push_back(argument);
      job.annotator_options.push_back(argv[++i]);
    } else if (argument == "-o" || argument == "--spectra") {
      // An empty folder is refused like a missing one.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = "Trascon: option " + argument + " needs a folder, as in " + argument + " results/";
        return ArgumentResult::kBadArgument;
      }
      (argument == "-o" ? job.output_directory : job.spectra_directory) = argv[++i];
    } else if (argument == "-t" || argument == "--threads") {
      if (i + 1 >= argc || !readThreadCount(argv[i + 1], job.threads)) {
        error = "Trascon: option " + argument + " needs a number of threads from 1 to " +
                std::to_string(kMaxThreads) + ", as in -t 4" +
                (i + 1 < argc ? " (not \"" + std::string(argv[i + 1]) + "\")." : std::string("."));
        return ArgumentResult::kBadArgument;
      }
      ++i;
      // The annotator that "annotation" starts works with as many threads.
      job.annotator_options.push_back("-t");
      // Written from the parsed number, so -t 0008 is handed on as 8.
      job.annotator_options.push_back(std::to_string(job.threads));
    } else if (argument == "score") {
      if (i + 1 >= argc || !isNumber(argv[i + 1])) {
        error = "Trascon: score needs a number after it, as in score 5 or score 12.5" +
                (i + 1 < argc ? " (not \"" + std::string(argv[i + 1]) + "\")." : std::string("."));
        return ArgumentResult::kBadArgument;
      }
      // isNumber has accepted the whole text by now, so no part of it is dropped in reading the
      // threshold.
      job.score_threshold = leadingDecimal(argv[++i]);
    } else {
      // The argument can be empty here; argument[0] is then the zero character and the message
      // says keyword.
      error = "Trascon: unknown " + std::string(argument[0] == '-' ? "option" : "keyword") +
              " \"" + argument + "\"; the keywords are " + kKeywords +
              ", compared exactly, case included.";
      return ArgumentResult::kBadArgument;
    }
  }
  // Options alone can pass the word count, as -t 4 does, without naming a table.
  if (!have_input) return ArgumentResult::kUsage;
  return ArgumentResult::kRun;
}

void printUsage(std::ostream& console) {
  console << "Trascon " TRASCON_VERSION
          << " converts the tsv and calibrated mgf files from MSFragger and txt and mgf from pGlyco searching "
             "to an msp file respectively. "
          << "It also annotates spectra in the converted msp file.\n\n"
          << "usage: Trascon [input directory and file name]\n\n"
          << "pGlyco: e.g. Trascon \"D:\\pGlyco\\pGlycoDB-GP-FDR-Pro-Quant-Site.txt\" pGlyco\n"
          << "MSFragger: e.g. Trascon \"D:\\MSFragger\\psm.tsv\" MSFragger\n"
          << "\nUse TotalScore in pGlyco or Hyperscore in MSFragger as threshold:\n"
          << "e.g. Trascon \"D:\\pglyco\\pGlycoDB-GP-FDR-Pro-Quant-Site.txt\" pGlyco score 5\n"
          << "\nAnnotate spectra in the converted msp file:\n"
          << "e.g. Trascon \"D:\\MSFragger\\psm.tsv\" MSFragger score 5 annotation\n"
          << "\nPut the output files from pGlyco and MSFragger in one folder respectively\n";
  // The text has to be out before trasconMain waits for a key, or the program would seem to hang
  // without a word.
  console.flush();
}

void printHelp(std::ostream& console) {
  console << "Trascon converts search results with their MGF spectra into an MSP library and can "
             "start Velmora on it.\n"
             "\n"
             "usage: Trascon <result table> <engine> [score <threshold>] [annotation] [options]\n"
             "\n"
             "  MSFragger, msfragger  the table is an MSFragger psm.tsv\n"
             "  pGlyco, pglyco        the table is a pGlyco result table\n"
             "  score <threshold>     keep the rows whose Hyperscore or TotalScore reaches it\n"
             "  annotation            start Velmora on the converted file "
             "(<name>_annotated.msp)\n"
             "  -o <folder>           write the library (and its annotated copy) there\n"
             "  --spectra <folder>    look for the spectrum files there (default: the table's folder)\n"
             "  -t, --threads <n>     convert with n threads (default: every core this process may\n"
             "                        use; -t 1 converts serially); with annotation Velmora's too\n"
             "  -r <tolerance>        with annotation: Velmora's tolerance (-r 0.4Da, -r 10ppm)\n"
             "  -p n                  with annotation: Velmora prints no progress or messages\n"
             "  --mzspeclib <file>    with annotation: Velmora also writes the library as "
             "mzSpecLib 1.0\n"
             "  --report <file.html>  with annotation: Velmora writes its quality report there\n"
             "  --report-records <name,...>  with --report: records the report also draws\n"
             "  --assay-library <file.tsv>  with annotation: Velmora writes a DIA assay library there\n"
             "  --assay-fragments <n>, --assay-min-fragments <n>, --assay-ions <list>\n"
             "                        with --assay-library: its transitions per record and ion types\n"
             "  --stats <file.tsv>, --min-assigned <F>, --max-precursor-error <X>, --min-coverage <F>,\n"
             "  --require-glycan-evidence  with annotation: Velmora's per-record table and quality\n"
             "                        filters (the records they remove go to <name>_annotated.msp.filtered.msp)\n"
             "  --exit-codes=posix    exit status 0 on success, 1 on failure, 2 on a usage error\n"
             "  -h, --help            this text\n"
             "  -V, --version         the program's version and revision\n"
             "\n"
             "The spectrum files (mzML, mzXML or MGF, named after the raw files) lie in the table's\n"
             "folder unless --spectra names another. Exit status: 1 after a completed run, 0\n"
             "otherwise; with --exit-codes=posix or the environment variable\n"
             "VELMORA_EXIT_CODES=posix, 0, 1 and 2 as shells expect.\n"
             "\n"
             "examples:\n"
             "  Trascon results/psm.tsv MSFragger\n"
             "  Trascon results/pGlycoDB-GP-FDR-Pro-Quant-Site.txt pGlyco score 5\n"
             "  Trascon results/psm.tsv MSFragger score 5 annotation --exit-codes=posix || exit 1\n";
  console.flush();
}

std::string versionText() {
  std::string text = "Trascon " TRASCON_VERSION;
  // The revision is a string literal joined to its neighbours at compile time; its first character
  // is zero when it is empty, and the part in brackets is then left out.
  if (*TRASCON_GIT_REVISION) text += " (revision " TRASCON_GIT_REVISION ")";
  return text;
}

// Blocks until a character can be read; at the end of the input it returns at once.
void waitForKey(std::istream& input) { input.get(); }

bool fileExists(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to nowhere is not found. Anything but a directory
  // counts as a file, a pipe included.
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

int trasconMain(int argc, const char* const* argv, const TrasconConsole& console,
                const std::string& data_directory) {
  TrasconOptions options;
  // The environment gives the starting value, and the command line can only switch the convention
  // on, not off.
  options.posix_statuses = posixStatusesRequested(std::getenv("VELMORA_EXIT_CODES"));
  ConverterJob job;
  job.console = &console.out;
  job.data_directory = data_directory;
  std::string error;
  switch (readArguments(job, argc, argv, options, error)) {
    case ArgumentResult::kHelp:
      printHelp(console.out);
      // Help and version return 0 under either convention, so they do not go through exitStatus.
      return 0;
    case ArgumentResult::kVersion:
      console.out << versionText() << "\n";
      return 0;
    case ArgumentResult::kUsage:
      printUsage(console.out);
      waitForKey(console.input);
      return exitStatus(Outcome::kUsageError, options.posix_statuses);
    case ArgumentResult::kBadArgument:
      // Flushing the normal output first keeps the error after it when both streams go to the same
      // terminal or log.
      console.out.flush();
      console.diagnostics << error << "\n";
      console.diagnostics.flush();
      return exitStatus(Outcome::kUsageError, options.posix_statuses);
    case ArgumentResult::kRun:
      break;
  }
  // Looked up before the engine is checked, so one run can report both a missing file and a
  // missing engine. When both are missing, the engine decides the status: a usage error, not a
  // failure.
  const bool found = fileExists(job.input_path);
  if (!found) console.out << job.input_path << " not found.\n";
  if (job.engine.empty()) {
    console.out << "No search engine entered.\n";
    return exitStatus(Outcome::kUsageError, options.posix_statuses);
  }
  if (!found) return exitStatus(Outcome::kFailure, options.posix_statuses);
  // No file the run (or the Velmora run it starts) writes may be one it reads or another one it
  // writes: found before any file is opened.
  if (const std::string clash = runFileClash(job); !clash.empty()) {
    console.out.flush();
    console.diagnostics << "Trascon: " << clash << "; give another path.\n";
    console.diagnostics.flush();
    return exitStatus(Outcome::kUsageError, options.posix_statuses);
  }
  // runConversion gives nonzero for success, the reverse of a shell status, so its result is
  // mapped through Outcome and not returned as it is.
  const int converted = runConversion(job, console.progress);
  return exitStatus(converted ? Outcome::kSuccess : Outcome::kFailure, options.posix_statuses);
}

}  // namespace trascon
