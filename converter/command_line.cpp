#include "command_line.h"

#include <sys/stat.h>

#include <string>

#include "conversion_run.h"
#include "text_fields.h"

namespace trascon {

void readArguments(ConverterJob& job, int argc, const char* const* argv) {
  if (argc < 2) return;
  job.input_path = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "pGlyco" || argument == "pglyco") job.engine = "pglyco";
    if (argument == "MSFragger" || argument == "msfragger") job.engine = "msfragger";
    if (argument == "score" && i + 1 < argc) {
      // The value is consumed, but is still looked at as a keyword below.
      ++i;
      job.score_threshold = leadingDecimal(argv[i]);
      if (std::string(argv[i]) == "annotation") job.annotate = 1;
    }
    if (argument == "annotation") job.annotate = 1;
    // The annotator's tolerance and silence options, with their values, go to its command line.
    if (argument == "-r" || argument == "-p") {
      if (i + 1 >= argc) {
        job.argument_error = "Option " + argument + " needs a value, as in -r 0.4Da, -r 10ppm or -p n.";
        return;
      }
      job.annotator_options.push_back(argument);
      job.annotator_options.push_back(argv[++i]);
    }
  }
}

void printUsage(std::ostream& console) {
  console << "Trascon 1.0"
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
  console.flush();
}

void waitForKey(std::istream& input) { input.get(); }

bool fileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

int trasconMain(int argc, const char* const* argv, std::istream& input, std::ostream& console,
                const std::string& data_directory) {
  if (argc < 3) {
    printUsage(console);
    waitForKey(input);
    return 0;
  }
  ConverterJob job;
  job.console = &console;
  job.data_directory = data_directory;
  readArguments(job, argc, argv);
  if (!job.argument_error.empty()) {
    console << job.argument_error << "\n";
    return 0;
  }
  const bool found = fileExists(job.input_path);
  if (!found) console << job.input_path << " not found.\n";
  if (job.engine.empty()) {
    console << "No search engine entered.\n";
    return 0;
  }
  if (!found) return 0;
  return runConversion(job);
}

}  // namespace trascon
