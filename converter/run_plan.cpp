#include "run_plan.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "annotator_launch.h"
#include "chemistry/annotator_context.h"
#include "conversion_run.h"
#include "library/output_plan.h"
#include "mgf_index.h"
#include "msp_output.h"
#include "shell/command_line.h"
#include "shell/run_files.h"
#include "user_modifications.h"

namespace trascon {

namespace {

// The files of the spectra folder that may serve a raw file, in name order.
std::vector<std::string> spectrumFileCandidates(const ConverterJob& job) {
  const std::string folder = spectrumDirectory(job);
  const std::vector<std::string> endings = spectrumFileEndings(engineOf(job));
  std::vector<std::string> paths;
  std::error_code ec;
  for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, ec), end; !ec && entry != end;
       entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    for (const std::string& ending : endings)
      if (name.size() > ending.size() && name.ends_with(ending)) {
        paths.push_back(folder + name);
        break;
      }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Velmora's names of its files as Trascon's messages name them: its output is the annotated
// library, its table the per-record table (the result table is Trascon's).
std::string annotatorRole(const std::string& role) {
  static constexpr std::pair<std::string_view, std::string_view> kRenamed[] = {
      {"output", "annotated library"}, {"table", "per-record table"}};
  constexpr std::string_view kTemporary = "temporary file of the ";
  for (const auto& [velmora, trascon] : kRenamed) {
    if (role == velmora) return std::string(trascon);
    if (role.starts_with(kTemporary) && std::string_view(role).substr(kTemporary.size()) == velmora)
      return std::string(kTemporary) + std::string(trascon);
  }
  return role;
}

// The files the Velmora run writes, as its own plan names them; none when its options would
// make it refuse the run (it says so itself when it is started).
void addAnnotatorFiles(const ConverterJob& job, const std::string& library, velmora::OutputPlan& plan) {
  velmora::AnnotatorContext ctx;
  velmora::ShellOptions options;
  std::string error;
  if (velmora::readCommandLine(annotatorArguments(job, library), ctx, options, error) !=
      velmora::CommandLineResult::kRun)
    return;
  // It is installed beside this program and looks for its data files where this one does.
  ctx.data_directory = job.data_directory;
  // Its input is the converted library, which is this run's output; the files it reads besides
  // are its data files.
  const velmora::OutputPlan annotator_plan = velmora::runPlan(ctx, options);
  for (const velmora::PlannedFile& file : annotator_plan.files())
    if (file.written || file.path != library) plan.add({annotatorRole(file.role), file.path, file.written});
}

}  // namespace

std::string runFileClash(const ConverterJob& job) {
  velmora::OutputPlan plan;
  plan.addInput("result table", job.input_path);
  for (const std::string& path : spectrumFileCandidates(job)) plan.addInput("spectrum file", path);
  if (engineOf(job) == Engine::MSFragger)
    if (const std::string mods = userModificationsPath(job); !mods.empty()) plan.addInput("modification table", mods);
  const std::string library = conversionOutputPath(job);
  plan.addOutput("converted library", library);
  plan.addOutput("list of rows not written", library + std::string(kNotWrittenSuffix));
  if (job.annotate == 1) addAnnotatorFiles(job, library, plan);
  const std::optional<velmora::FileClash> clash = plan.clash();
  return clash ? clash->text() : std::string();
}

}  // namespace trascon
