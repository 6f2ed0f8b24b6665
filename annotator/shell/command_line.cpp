/*
 * Reads the arguments in two stages. Short passes first pick out the exit-status convention and
 * the requests for help, version or the modification list; then one loop from left to right stores
 * option values in the context and the shell options and collects two paths. Checks that involve
 * several settings follow the loop, because options may come in any order. A faulty argument fills
 * `error` and returns kBadOption, while kUsage leaves `error` untouched. The two paths are stored
 * last, so they are set only for kRun, whereas other settings may already have changed when an
 * error is returned.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "annotation/assay_library.h"
#include "chemistry/annotator_context.h"
#include "core/usable_cores.h"

namespace velmora {

const char* usageText() {
  return "usage: Velmora [input.msp] [output.msp]\n"
         "example: Velmora \"C:\\test\\test.msp\" \"C:\\test\\test_annotated.msp\"\n"
         "example with options: Velmora \"C:\\test\\test.msp\" \"C:\\test\\test_annotated.msp\" -r "
         "0.4Da -p n\nmass accuracy: default 20ppm. -r 0.4Da for low resolution spectra; you can "
         "use -r 10ppm or -r 5ppm for high resolution spectra.\nprint message: default is on. -p n "
         "for silent processing\n";
}

// Defaults and limits are typed into this text and not built from constants, so a changed default,
// range or option has to be carried over here by hand, and a new option also into kOptionList.
const char* helpText() {
  return "Velmora annotates the spectra of an MSP library and writes an annotated copy of it.\n"
         "\n"
         "usage: Velmora <input.msp> <output.msp> [options]\n"
         "\n"
         "  -r <tolerance>      matching tolerance, a number directly followed by Da or ppm "
         "(default 20ppm)\n"
         "  -p n                silent: only the banner; no messages, progress or summary\n"
         "  -t, --threads <n>   threads that check and annotate (default: every core this\n"
         "                      process may use); the output is the same for every n\n"
         "  --mzspeclib <file>  also write the annotated library as mzSpecLib 1.0 text, peaks\n"
         "                      annotated in mzPAF\n"
         "  --assay-library <file.tsv>  also write a DIA assay library: the transition table\n"
         "                      (OpenSWATH columns) of the most intense b and y ions per record\n"
         "  --assay-fragments <n>      transitions per record at most (default 6)\n"
         "  --assay-min-fragments <n>  records with fewer are left out (default 3)\n"
         "  --assay-ions <list>        glycopeptides: also Y, b', y', oxonium (comma-separated)\n"
         "  --skip-invalid      annotate the records that can be annotated and copy the others,\n"
         "                      byte for byte, to <output.msp>.rejected.msp\n"
         "  --report <file.html>          a quality report of the library: one HTML page with plots\n"
         "  --report-records <name,...>   with --report: also draw these records (Name line values)\n"
         "  --summary           also write the run's provenance (version, command, data files,\n"
         "                      settings) and figures to <output.msp>.summary, which\n"
         "                      velmora-merge reads to join the parts of a split library\n"
         "  --stats <file.tsv>  a table of the records: one tab-separated row per record\n"
         "  --min-assigned <F>  keep records with at least this share (0..1) of their intensity\n"
         "                      assigned; the others go to <output.msp>.filtered.msp\n"
         "  --max-precursor-error <X>  keep records whose precursor error is at most X (unit of -r)\n"
         "  --min-coverage <F>  keep records with at least this share (0..1) of their backbone\n"
         "                      cleavages explained by a b or y ion\n"
         "  --require-glycan-evidence  keep glycopeptide records only when their spectrum shows\n"
         "                      every piece of glycan evidence (oxonium ions, Y ions)\n"
         "  --force             replace an existing output even when its records carry no\n"
         "                      annotation (it looks like a library, not an output)\n"
         "  --exit-codes=posix  exit status 0 on success, 1 on failure, 2 on a usage error\n"
         "  --list-mods         every known modification name with its formula and origin\n"
         "  -h, --help          this text\n"
         "  -V, --version       the program's version and revision\n"
         "\n"
         "Exit status: 1 on success, 0 on failure, 255 on a usage error; with --exit-codes=posix\n"
         "or the environment variable VELMORA_EXIT_CODES=posix, 0, 1 and 2 as shells expect.\n"
         "Diagnostics go to standard error when it is not the file of standard output, and all of\n"
         "them into <output.msp>.log, with -p n as well.\n"
         "\n"
         "examples:\n"
         "  Velmora lib/human.msp out/human_annotated.msp\n"
         "  Velmora lib/iontrap.msp out/iontrap_annotated.msp -r 0.4Da\n"
         "  Velmora lib/orbitrap.msp out/orbitrap_annotated.msp -r 10ppm -p n\n"
         "  Velmora lib/mixed.msp.gz out/mixed_annotated.msp.gz --skip-invalid\n"
         "  VELMORA_EXIT_CODES=posix Velmora lib/human.msp out/human.msp || exit 1\n"
         "  in a makefile:  %_annotated.msp: %.msp ; Velmora $< $@ --exit-codes=posix -p n\n";
}

namespace {

constexpr std::string_view kPosixStatuses = "--exit-codes=posix";
// Every option, as a usage error lists them (the help text explains each).
constexpr const char* kOptionList =
    "-r <tolerance>, -p n, -t (--threads) <n>, --mzspeclib <file>, --assay-library <file.tsv>, "
    "--assay-fragments <n>, --assay-min-fragments <n>, --assay-ions <list>, --report <file.html>, "
    "--report-records <names>, --skip-invalid, --summary, --stats <file.tsv>, --min-assigned <F>, "
    "--max-precursor-error <X>, --min-coverage <F>, --require-glycan-evidence, --force, --exit-codes=posix, "
    "--list-mods, -h (--help) and -V (--version)";
// Error messages put this text after "needs a value: " as well as after "give ", so its wording
// has to read well behind both.
constexpr const char* kToleranceForms =
    "a number of zero or more directly followed by Da or ppm, as in -r 0.4Da or -r 10ppm";
// Both bounds are inclusive: 10Da passes and 10.5Da does not. The refusal message spells them out
// again as "10Da" and "10000ppm".
constexpr double kMaxToleranceDa = 10.0;
constexpr double kMaxTolerancePpm = 10000.0;
constexpr const char* kMessageForms = "-p n (silent) or -p y (messages on)";
constexpr long long kMaxThreads = 1024;
constexpr const char* kThreadForms = "a whole number from 1 to 1024";

bool isHelp(const std::string& a) { return a == "-h" || a == "--help"; }
bool isVersion(const std::string& a) { return a == "-V" || a == "--version"; }
// A lone "-" is no option, which lets it stand as a path for standard output.
bool isOption(const std::string& a) { return a.size() > 1 && a[0] == '-'; }

// The length of the leading plain decimal (digits with at most one decimal point), 0 when it
// holds no digit. The C conversion alone would also take blanks, signs, exponents,
// hexadecimal, inf and nan.
size_t plainDecimalLength(std::string_view value) {
  // "0.4Da" gives 3 and "1.2.3" also gives 3, as the second point ends the number. "5." and ".5"
  // both give 2, but "." alone gives 0 because it has no digit.
  size_t i = 0;
  bool digits = false, point = false;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    if (c >= '0' && c <= '9') digits = true;
    else if (c == '.' && !point) point = true;
    else break;
  }
  return digits ? i : 0;
}

// A plain decimal, then exactly "Da" or "ppm".
bool readTolerance(const std::string& value, double& number, bool& in_da) {
  const size_t i = plainDecimalLength(value);
  if (i == 0) return false;
  // For "0.4Da" the number takes 3 characters and the unit is "Da". The unit must match to the
  // letter, so "0.4 Da", "10PPM" and a bare "10" are refused.
  const std::string_view unit = std::string_view(value).substr(i);
  if (unit != "Da" && unit != "ppm") return false;
  in_da = unit == "Da";
  number = std::strtod(value.substr(0, i).c_str(), nullptr);
  // A run of digits too long for a double converts to infinity, which would otherwise pass as a
  // number.
  return std::isfinite(number);
}

// A filter's value: a plain decimal from 0 up to `max` (none: no bound).
bool readFilterValue(const std::string& value, double max, double& number) {
  // The decimal must span the whole value, so "0.5x" fails with 3 of 4 characters read. The empty
  // value needs its own test, since its length 0 would equal its size 0.
  if (value.empty() || plainDecimalLength(value) != value.size()) return false;
  number = std::strtod(value.c_str(), nullptr);
  return std::isfinite(number) && (max < 0 || number <= max);
}

// "A/2,B/3_1(0,C,CAM)": the names between the commas outside parentheses, empty ones left
// out.
void splitNames(const std::string& value, std::vector<std::string>& names) {
  // The comma added to the end of the value closes the last name. In the example the first comma
  // ends "A/2"; the parenthesis then raises the depth to 1, so the next two commas stay inside
  // "B/3_1(0,C,CAM)", which the added comma ends at depth 0.
  std::string name;
  int depth = 0;
  for (char c : value + ",") {
    depth += (c == '(') - (c == ')');
    if (c != ',' || depth > 0) {
      name += c;
    } else if (!name.empty()) {
      // A repeated name is kept once, at its first place, also when it was given by an earlier
      // --report-records.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      name.clear();
    }
  }
}

}  // namespace

CommandLineResult readCommandLine(const std::vector<std::string>& args, AnnotatorContext& ctx,
                                  ShellOptions& options, std::string& error) {
  for (const std::string& a : args)
    if (a == kPosixStatuses) options.posix_statuses = true;
  // These requests win over everything else on the line, faulty options included, and help wins
  // over version. The passes do not tell options from their values, so "-r -h" asks for help.
  for (const std::string& a : args)
    if (isHelp(a)) return CommandLineResult::kHelp;
  for (const std::string& a : args)
    if (isVersion(a)) return CommandLineResult::kVersion;
  for (const std::string& a : args)
    if (a == "--list-mods") return CommandLineResult::kListMods;
  // This counts arguments of any sort, so a lone path ends here, while one path with one flag goes
  // on to the loop and is caught by the path count after it.
  if (args.size() < 2) return CommandLineResult::kUsage;

  // The default is set before the loop so that a later -t replaces it.
  ctx.threads = usableCores();
  // The pointers refer to strings in `args`, which stays unchanged for the whole call.
  std::vector<const std::string*> paths;
  // Records that a transition count was given, which the counts cannot show themselves because
  // they have defaults.
  bool assay_counts = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The first pass has already dealt with it; without this skip the "--exit-codes" prefix test
    // further down would refuse the one accepted form.
    if (a == kPosixStatuses) continue;
    if (a == "--skip-invalid") {
      ctx.skip_invalid = true;
      continue;
    }
    if (a == "--summary") {
      options.summary = true;
      continue;
    }
    if (a == "--force") {
      options.force = true;
      continue;
    }
    if (a == "--require-glycan-evidence") {
      // Each filter sets its own bit, so several can be active in one run.
      ctx.filters.active |= kFilterGlycanEvidence;
      continue;
    }
    if (a == "--min-assigned" || a == "--max-precursor-error" || a == "--min-coverage") {
      const bool share = a != "--max-precursor-error";
      const char* forms = share ? "a share from 0 to 1 such as 0.5"
                                : "a number of zero or more such as 10 (in the unit of -r)";
      if (i + 1 >= args.size()) {
        error = "Velmora: option " + a + " needs a value: " + forms + ".";
        return CommandLineResult::kBadOption;
      }
      // Advancing `i` consumes the value, so the loop does not read it again as an option or a
      // path. The other options with a value do the same, after checking that a further argument
      // exists.
      const std::string& value = args[++i];
      double number = 0.0;
      // The -1.0 means no upper bound: 1.5 is accepted for --max-precursor-error but refused for
      // the two shares, which end at 1.
      if (!readFilterValue(value, share ? 1.0 : -1.0, number)) {
        error = "Velmora: " + a + " \"" + value + "\" is not accepted: give " + forms + ".";
        return CommandLineResult::kBadOption;
      }
      if (a == "--min-assigned") {
        ctx.filters.active |= kFilterMinAssigned;
        ctx.filters.min_assigned = number;
      } else if (a == "--min-coverage") {
        ctx.filters.active |= kFilterMinCoverage;
        ctx.filters.min_coverage = number;
      } else {
        ctx.filters.active |= kFilterMaxPrecursorError;
        ctx.filters.max_precursor_error = number;
      }
      continue;
    }
    if (a == "--stats") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "Velmora: option --stats needs a value: the path of the table to write.";
        return CommandLineResult::kBadOption;
      }
      ctx.stats_path = args[++i];
      continue;
    }
    if (a == "-r" || a == "-p") {
      if (i + 1 >= args.size()) {
        error = "Velmora: option " + a + " needs a value: " +
                (a == "-r" ? kToleranceForms : kMessageForms) + ".";
        return CommandLineResult::kBadOption;
      }
      const std::string& value = args[++i];
      if (a == "-p") {
        if (value != "n" && value != "y") {
          error = "Velmora: -p \"" + value + "\" is not accepted: " + kMessageForms + ".";
          return CommandLineResult::kBadOption;
        }
        if (value == "n") ctx.verbose = 0;
        continue;
      }
      double number = 0.0;
      bool in_da = false;
      if (!readTolerance(value, number, in_da)) {
        error = "Velmora: -r \"" + value + "\" is not a tolerance: give " + kToleranceForms + ".";
        return CommandLineResult::kBadOption;
      }
      // A value in ppm keeps the unit an earlier -r in Da set; the bound is that of the unit
      // the value is read in. Wider windows match nothing useful and take minutes a record.
      const bool read_in_da = in_da || !ctx.tolerance.ppm;
      // After "-r 0.4Da", a further "-r 5ppm" is read as 5 Da and accepted, while "-r 20ppm" is
      // refused because 20 is above the bound of 10 for Da.
      if (number > (read_in_da ? kMaxToleranceDa : kMaxTolerancePpm)) {
        error = "Velmora: -r \"" + value + "\" is wider than the widest tolerance, " +
                (read_in_da ? "10Da" : "10000ppm") + ": give " + kToleranceForms + ".";
        return CommandLineResult::kBadOption;
      }
      ctx.tolerance.value = number;
      // A value in ppm keeps the unit an earlier -r in Da set, as the tolerance always did.
      if (in_da) {
        // The flag and the unit text change together; a value in ppm touches neither.
        ctx.tolerance.ppm = false;
        ctx.tolerance_unit.clear();
      }
      continue;
    }
    if (a == "-t" || a == "--threads") {
      if (i + 1 >= args.size()) {
        error = "Velmora: option " + a + " needs a value: " + kThreadForms + ".";
        return CommandLineResult::kBadOption;
      }
      const std::string& value = args[++i];
      long long n = 0;
      const auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), n);
      // The conversion must succeed and use up the whole value: "4x" stops before the x, "+4" does
      // not start at all, and a number too large for long long gives an error code. A minus sign
      // is read, so "-2" falls to the lower bound. The upper bound also keeps the cast to int
      // exact.
      if (code != std::errc() || end != value.data() + value.size() || n < 1 || n > kMaxThreads) {
        error = "Velmora: " + a + " \"" + value + "\" is not a thread count: " + kThreadForms + ".";
        return CommandLineResult::kBadOption;
      }
      ctx.threads = static_cast<int>(n);
      continue;
    }
    if (a == "--mzspeclib") {
      if (i + 1 >= args.size()) {
        error = "Velmora: option --mzspeclib needs a value: the path of the mzSpecLib file.";
        return CommandLineResult::kBadOption;
      }
      ctx.mzspeclib_path = args[++i];
      continue;
    }
    if (a == "--assay-library" || a == "--assay-fragments" || a == "--assay-min-fragments" ||
        a == "--assay-ions") {
      const char* forms = a == "--assay-library" ? "the path of the transition table to write"
                          : a == "--assay-ions"  ? "a comma-separated list of Y, b', y' and oxonium"
                                                 : "a whole number from 1 to 1000";
      // An empty value is refused like a missing one, as it could name neither a file, an ion type
      // nor a count.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "Velmora: option " + a + " needs a value: " + forms + ".";
        return CommandLineResult::kBadOption;
      }
      const std::string& value = args[++i];
      if (a == "--assay-library") {
        ctx.assay.path = value;
      } else if (a == "--assay-ions") {
        std::string bad;
        // On failure the message quotes `bad`, which the reader of the list fills, and not the
        // whole list.
        if (!readAssayIons(value, ctx.assay.ions, bad)) {
          error = "Velmora: --assay-ions \"" + bad + "\" is no ion type of the assay library: give " + forms + ".";
          return CommandLineResult::kBadOption;
        }
      } else {
        long long n = 0;
        const auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (code != std::errc() || end != value.data() + value.size() || n < 1 || n > 1000) {
          error = "Velmora: " + a + " \"" + value + "\" is not accepted: give " + forms + ".";
          return CommandLineResult::kBadOption;
        }
        (a == "--assay-fragments" ? ctx.assay.fragments : ctx.assay.min_fragments) = static_cast<int>(n);
        // Lets the check after the loop notice a count that was given without --assay-library.
        assay_counts = true;
      }
      continue;
    }
    if (a == "--report" || a == "--report-records") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "Velmora: option " + a + " needs a value: " +
                (a == "--report" ? "the HTML file to write" : "record names separated by commas") + ".";
        return CommandLineResult::kBadOption;
      }
      // A second --report replaces the path, whereas the names of a second --report-records are
      // added to the earlier ones.
      const std::string& value = args[++i];
      if (a == "--report") options.report_path = value;
      else splitNames(value, options.report_records);
      continue;
    }
    // Catches forms such as "--exit-codes" alone or "--exit-codes=shell" before the general test
    // for unknown options, so that the message names the accepted form instead of listing every
    // option.
    if (a.rfind("--exit-codes", 0) == 0) {
      error = "Velmora: \"" + a + "\" is not accepted; the one form is --exit-codes=posix.";
      return CommandLineResult::kBadOption;
    }
    // This has to stay behind all known options, because it refuses whatever else starts with a
    // dash.
    if (isOption(a)) {
      error = "Velmora: unknown option \"" + a + "\"; the options are " + kOptionList + ".";
      return CommandLineResult::kBadOption;
    }
    if (paths.size() == 2) {
      error = "Velmora: unexpected argument \"" + a +
              "\"; give the input and the output path, then the options.";
      return CommandLineResult::kBadOption;
    }
    paths.push_back(&a);
  }
  // "in.msp --force" passes the early count of two arguments but holds one path, so it ends here
  // as a usage error without text in `error`.
  if (paths.size() < 2) return CommandLineResult::kUsage;
  // An ion flag that is set shows by itself that --assay-ions was used; the counts need
  // assay_counts for that.
  if (ctx.assay.path.empty() && (assay_counts || ctx.assay.ions.y_ion || ctx.assay.ions.b_prime ||
                                 ctx.assay.ions.y_prime || ctx.assay.ions.oxonium)) {
    error = "Velmora: the --assay-... options shape the assay library; give --assay-library <file.tsv> too.";
    return CommandLineResult::kBadOption;
  }
  // Compared only now, so that the order of the two options does not matter. A default takes part
  // as well: with the minimum of 3 that the help states, "--assay-fragments 2" alone is refused.
  if (ctx.assay.min_fragments > ctx.assay.fragments) {
    error = "Velmora: --assay-min-fragments " + std::to_string(ctx.assay.min_fragments) +
            " is above --assay-fragments " + std::to_string(ctx.assay.fragments) +
            ": no record could have that many transitions.";
    return CommandLineResult::kBadOption;
  }
  // The test looks at the names and not at the option, so a list that yields no name, such as ",",
  // needs no --report.
  if (!options.report_records.empty() && options.report_path.empty()) {
    error = "Velmora: --report-records names records of the report; give --report <file.html> too.";
    return CommandLineResult::kBadOption;
  }
  // The summary's name is built from the output path, which standard output lacks. Only these two
  // spellings of it are recognized.
  if (options.summary && (*paths[1] == "-" || *paths[1] == "/dev/stdout")) {
    error = "Velmora: --summary writes <output>.summary beside an output file, not standard output.";
    return CommandLineResult::kBadOption;
  }
  if (ctx.filters.any() && (*paths[1] == "-" || *paths[1] == "/dev/stdout")) {
    error = "Velmora: the quality filters write <output>.filtered.msp beside an output file, not "
            "standard output.";
    return CommandLineResult::kBadOption;
  }
  ctx.input_path = *paths[0];
  ctx.output_path = *paths[1];
  return CommandLineResult::kRun;
}

}  // namespace velmora
