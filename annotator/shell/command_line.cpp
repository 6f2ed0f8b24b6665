#include "shell/command_line.h"

#include <cmath>
#include <cstdlib>

#include "shell/context.h"

namespace velmora {

const char* usageText() {
  return "usage: Velmora [input.msp] [output.msp]\n"
         "example: Velmora \"C:\\test\\test.msp\" \"C:\\test\\test_annotated.msp\"\n"
         "example with options: Velmora \"C:\\test\\test.msp\" \"C:\\test\\test_annotated.msp\" -r "
         "0.4Da -p n\nmass accuracy: default 20ppm. -r 0.4Da for low resolution spectra; you can "
         "use -r 10ppm or -r 5ppm for high resolution spectra.\nprint message: default is on. -p n "
         "for silent processing\n";
}

namespace {
bool endsWithFirst(const std::string& value, const std::string& unit) {
  const size_t at = value.find(unit);
  return at != std::string::npos && at + unit.size() == value.size();
}
}  // namespace

CommandLineResult readCommandLine(const std::vector<std::string>& args, AnnotatorContext& ctx,
                                  std::string& error) {
  if (args.size() < 2) return CommandLineResult::kUsage;
  ctx.input_path = args[0];
  ctx.output_path = args[1];
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option != "-r" && option != "-p") continue;
    if (i + 1 >= args.size()) {
      error = "Velmora: option " + option + " needs a value.";
      return CommandLineResult::kBadOption;
    }
    const std::string& value = args[++i];
    if (option == "-p") {
      if (value == "n") ctx.verbose = 0;
      continue;
    }
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // The C conversion also reads "nan" and "inf", which are no tolerance.
    if (end == value.c_str() || !std::isfinite(number)) {
      error = "Velmora: the -r value \"" + value +
              "\" does not start with a number (examples: -r 0.4Da, -r 10ppm).";
      return CommandLineResult::kBadOption;
    }
    if (number < 0) {
      error = "Velmora: the -r value \"" + value +
              "\" is negative; a tolerance is zero or more (examples: -r 0.4Da, -r 10ppm).";
      return CommandLineResult::kBadOption;
    }
    if (endsWithFirst(value, "Da")) {
      ctx.tolerance = number;
      ctx.use_ppm = 0;
      ctx.tolerance_unit.clear();
    } else if (endsWithFirst(value, "ppm")) {
      ctx.tolerance = number;
    }
  }
  return CommandLineResult::kRun;
}

}  // namespace velmora
