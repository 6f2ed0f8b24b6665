#include "shell/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "chemistry/builtin_tables.h"
#include "chemistry/dictionaries.h"
#include "library/format_check.h"
#include "library/library_text.h"
#include "library/record_reader.h"
#include "shell/command_line.h"
#include "shell/context.h"

namespace velmora {

namespace {

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Two paths name one file when their texts are equal or when both exist with the same
// device and inode (lib.msp and ./lib.msp, or a link): writing the output would then
// destroy the input before it is read.
bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void printTime(const char* word) {
  const std::time_t now = std::time(nullptr);
  char buf[64];
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &local);
  std::printf("\n%s at %s\n", word, buf);
}

}  // namespace

int runSequence(AnnotatorContext& ctx) {
  ctx.ok = 1;
  ctx.log.clear();
  if (ctx.verbose)
    std::printf("Input: %s\nOutput: %s\n", ctx.input_path.c_str(), ctx.output_path.c_str());
  if (!fileExists(ctx.input_path)) logFailure(ctx, "! input " + ctx.input_path + " not found.\n");
  if (sameFile(ctx.input_path, ctx.output_path))
    logFailure(ctx, "! Input and output are the same. Please change the output file.\n");
  if (!ctx.ok) return 0;
  std::printf("\n%s: ", "Velmora v3.2.6");
  if (ctx.verbose) printTime("Started");
  std::fflush(stdout);
  setConstants(ctx);
  if (!loadDictionaries(ctx)) return 0;
  LibraryText library;
  if (!checkLibraryFormat(ctx, library)) return 0;
  if (!annotateLibrary(ctx, library)) return 0;
  if (ctx.verbose) printTime("Finished");
  return ctx.ok;
}

std::string installedDataDirectory() {
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  if (n <= 0) return {};
  exe.resize(static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return exe.substr(0, slash) + "/../share/velmora";
}

int velmoraMain(const std::vector<std::string>& args, const std::string& data_directory) {
  AnnotatorContext ctx;
  ctx.data_directory = data_directory;
  std::string error;
  switch (readCommandLine(args, ctx, error)) {
    case CommandLineResult::kUsage:
      std::fputs(usageText(), stdout);
      return -1;
    case CommandLineResult::kBadOption:
      std::printf("%s\n", error.c_str());
      return -1;
    case CommandLineResult::kRun:
      break;
  }
  const int status = runSequence(ctx);
  if (ctx.verbose) std::fputs(ctx.log.c_str(), stdout);
  std::fflush(stdout);
  return status;
}

}  // namespace velmora
