// Whole-run benchmark of Velmora. Generates a realistic library (tryptic peptides of 7 to 30
// residues, charges 1 to 5, common modifications, 50 to 400 peaks each including the true
// fragments; or, with --glyco, N-glycopeptides of charges 2 to 5), then times a whole Velmora
// run against a line-by-line copy of the same file (std::getline into a buffered std::ofstream)
// and prints records per second and the ratio of the two times.
//
//   library_bench [--records N] [--glyco] [--runs K] [--velmora PATH] [--keep FILE] [-- args...]
//   library_bench --copy IN OUT      (the copy program itself)
//   library_bench --generate FILE [--records N] [--glyco]   (only write the library)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kH = 1.00782503223, kC = 12.0, kN = 14.00307400443, kO = 15.99491461957,
                 kS = 31.9720711744, kP = 30.97376199842, kElectron = 0.00055;
// A charge adds a hydrogen without its electron: 1.00782503223 - 0.00055 = 1.00727503223.
constexpr double kProton = kH - kElectron;
constexpr double kWater = 2 * kH + kO;

// Masses are those of residues inside a chain, without the water lost in each peptide bond. G is
// C2H3NO: 24 + 3.02348 + 14.00307 + 15.99491 = 57.02146. A letter without a case of its own gets
// the mass of Y.
double residueMass(char r) {
  auto m = [](int c, int h, int n, int o, int s) { return c * kC + h * kH + n * kN + o * kO + s * kS; };
  switch (r) {
    case 'A': return m(3, 5, 1, 1, 0);
    case 'C': return m(3, 5, 1, 1, 1);
    case 'D': return m(4, 5, 1, 3, 0);
    case 'E': return m(5, 7, 1, 3, 0);
    case 'F': return m(9, 9, 1, 1, 0);
    case 'G': return m(2, 3, 1, 1, 0);
    case 'H': return m(6, 7, 3, 1, 0);
    case 'I': case 'L': return m(6, 11, 1, 1, 0);
    case 'K': return m(6, 12, 2, 1, 0);
    case 'M': return m(5, 9, 1, 1, 1);
    case 'N': return m(4, 6, 2, 2, 0);
    case 'P': return m(5, 7, 1, 1, 0);
    case 'Q': return m(5, 8, 2, 2, 0);
    case 'R': return m(6, 12, 4, 1, 0);
    case 'S': return m(3, 5, 1, 2, 0);
    case 'T': return m(4, 7, 1, 2, 0);
    case 'V': return m(5, 9, 1, 1, 0);
    case 'W': return m(11, 10, 2, 1, 0);
    default: return m(9, 9, 1, 2, 0);  // Y
  }
}

// The position counts from 0 and is written to the library as it stands. The mass is what the
// modification adds to the residue, and the name points to a string literal, so nothing needs
// freeing.
struct Mod {
  int position;
  char residue;
  const char* name;
  double mass;
};

struct Glycan {
  const char* name;
  double mass;
};

// Sugar units without the water lost on linking, so they can be summed and added straight to a
// residue. kHex is 72 + 10.07825 + 79.97457 = 162.05282.
const double kHex = 6 * kC + 10 * kH + 5 * kO, kHexNAc = 8 * kC + 13 * kH + kN + 5 * kO,
             kFuc = 6 * kC + 10 * kH + 4 * kO, kNeuAc = 11 * kC + 17 * kH + kN + 8 * kO;
const Glycan kGlycans[] = {{"G:G4H5F1", 4 * kHexNAc + 5 * kHex + kFuc},
                           {"G:G5H6S2", 5 * kHexNAc + 6 * kHex + 2 * kNeuAc},
                           {"G:G2H9", 2 * kHexNAc + 9 * kHex}};

// Every random choice draws from the one seeded rng, so a build repeats the same library for the
// same options. Adding, removing or reordering a draw changes all that follows it.
struct Generator {
  std::mt19937 rng{20261220};
  // Both bounds are included, so uniform(0, 3) is nonzero in three of four draws.
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

  std::string peptide(int length, bool glyco) {
    static const char kResidues[] = "AADEEFGGHIKLLLMNPQRSSTTVWY";
    std::string p;
    for (int i = 0; i < length - 1; ++i) {
      // The array holds 26 letters and a closing null, so sizeof less 2 is 25, the last letter's
      // index. Repeated letters are drawn more often.
      char c = kResidues[uniform(0, sizeof kResidues - 2)];
      if (c == 'K' || c == 'R') c = 'A';  // tryptic: basic residue only at the end
      p += c;
    }
    p += uniform(0, 1) ? 'K' : 'R';
    if (glyco) {  // an N-x-S/T sequon
      // With at no higher than length - 4, the three letters end at length - 2 at the latest and
      // leave the basic last residue alone. This needs a length of at least 5; record passes 8 or
      // more.
      const int at = uniform(1, length - 4);
      p[static_cast<size_t>(at)] = 'N';
      p[static_cast<size_t>(at + 1)] = 'G';
      p[static_cast<size_t>(at + 2)] = uniform(0, 1) ? 'S' : 'T';
    }
    return p;
  }

  // Appends one complete record to out and leaves earlier text in place, so the caller can gather
  // many records before writing. The masses vector holds each residue with its modifications, and
  // both the precursor and the fragments are computed from it, which keeps them consistent.
  void record(std::string& out, bool glyco) {
    const int length = uniform(glyco ? 8 : 7, glyco ? 25 : 30);
    const std::string pep = peptide(length, glyco);
    const int charge = glyco ? uniform(2, 5) : uniform(1, 5);
    std::vector<Mod> mods;
    std::vector<double> masses;
    for (int i = 0; i < length; ++i) {
      const char r = pep[static_cast<size_t>(i)];
      double m = residueMass(r);
      if (r == 'C') {
        mods.push_back({i, r, "Carbamidomethyl", 2 * kC + 3 * kH + kN + kO});
        m += mods.back().mass;
      } else if (r == 'M' && uniform(0, 2) == 0) {
        mods.push_back({i, r, "Oxidation", kO});
        m += kO;
      } else if ((r == 'S' || r == 'T') && !glyco && uniform(0, 9) == 0) {
        mods.push_back({i, r, "Phospho", kH + 3 * kO + kP});
        m += mods.back().mass;
      }
      masses.push_back(m);
    }
    const Glycan* glycan = nullptr;
    if (glyco) {
      glycan = &kGlycans[uniform(0, 2)];
      const int site = static_cast<int>(pep.find("NG"));
      // The glycan joins the list last, so its position may be lower than that of an entry before
      // it.
      mods.push_back({site, 'N', glycan->name, glycan->mass});
      masses[static_cast<size_t>(site)] += glycan->mass;
    }
    // The whole molecule is its residues plus one water for the two chain ends.
    double neutral = kWater;
    for (double m : masses) neutral += m;

    std::vector<std::pair<double, int>> peaks;
    auto add = [&](double mz, int intensity) {
      // Peaks outside 50 to 2500 are dropped, so a heavy precursor at low charge may be missing.
      // The others are shifted by up to 4 ppm either way, as measured peaks would be: at m/z 500
      // that is at most 0.002.
      if (mz > 50 && mz < 2500) peaks.push_back({mz * (1 + real(-4e-6, 4e-6)), intensity});
    };
    // b grows from the first residue and y from the last, so after step n each holds n residues. y
    // starts with the water that the C-terminal part keeps.
    double b = 0, y = kWater;
    for (int n = 1; n < length; ++n) {
      b += masses[static_cast<size_t>(n - 1)];
      y += masses[static_cast<size_t>(length - n)];
      // Fragments carry at most two charges and never more than the precursor. Each kind is added
      // by chance, so the series have gaps: three in four for y, two in three for b.
      for (int z = 1; z <= std::min(charge, 2); ++z) {
        if (uniform(0, 3)) add((y + z * kProton) / z, uniform(1000, 200000));
        if (uniform(0, 2) == 0) add((y + z * kProton + 1.00335) / z, uniform(300, 30000));
        if (uniform(0, 2)) add((b + z * kProton) / z, uniform(500, 80000));
        if (uniform(0, 4) == 0) add((y - kWater + z * kProton) / z, uniform(200, 9000));
      }
    }
    add((neutral + charge * kProton) / charge, uniform(5000, 400000));
    if (glycan) {
      add(204.0867, uniform(20000, 300000));
      add(366.1395, uniform(10000, 100000));
      add(138.0550, uniform(5000, 90000));
    }
    // This is a lower bound for the peak count: noise fills up to it, but a long peptide may
    // already have more peaks, and none are removed.
    const int target = uniform(50, 400);
    // Noise lies between 100 and top, well inside the window of add, so every pass adds a peak and
    // the loop ends.
    const double top = std::min(2000.0, (neutral + kProton));
    while (static_cast<int>(peaks.size()) < target) add(real(100, top), uniform(50, 5000));
    // Peaks were added by kind, so they are put in ascending m/z here before writing.
    std::sort(peaks.begin(), peaks.end());

    out += "Name: " + pep + "/" + std::to_string(charge) + "\n";
    // The count comes first, then one entry per modification. An oxidized M at index 2 gives
    // 1/2,M,Oxidation, and a peptide without modifications gives just 0.
    std::string mods_text = std::to_string(mods.size());
    for (const Mod& m : mods)
      mods_text += "/" + std::to_string(m.position) + "," + m.residue + "," + m.name;
    char parent[64];
    std::snprintf(parent, sizeof parent, "%.4f", (neutral + charge * kProton) / charge);
    out += "Comment: Mods=" + mods_text + " Parent=" + parent + "\n";
    out += "Num peaks: " + std::to_string(peaks.size()) + "\n";
    char line[64];
    for (const auto& [mz, intensity] : peaks) {
      std::snprintf(line, sizeof line, "%.4f\t%d\n", mz, intensity);
      out += line;
    }
    out += "\n";
  }
};

int copyLines(const char* in_path, const char* out_path) {
  std::ifstream in(in_path);
  std::ofstream out(out_path);
  std::string line;
  while (std::getline(in, line)) out << line << '\n';
  // The read loop ends with failbit set at the end of the file, so only badbit tells of a real
  // read error.
  return in.bad() || !out ? 1 : 0;
}

// Wall time of one whole process run, in seconds; the exit status goes to `status`.
double timeProcess(const std::vector<std::string>& argv, const fs::path& dir, int& status) {
  // The clock also covers starting the process and waiting for its end. The copy is timed in the
  // same way, so both sides of the ratio carry that cost.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A child that cannot be set up or started leaves with 127, which the caller sees as its
    // status. _exit skips the exit handlers and stdio buffers inherited from the parent, which
    // would otherwise print twice.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(127);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer. The other entries point into
    // argv, which outlives the call.
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  // A process ended by a signal has no exit status and is reported as -1.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string selfPath() {
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  // readlink writes no closing null, so its return value gives the length. A failure leaves the
  // path empty.
  exe.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return exe;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the option loop because the timed copy is this same program started again with
  // these arguments.
  if (argc == 4 && std::string(argv[1]) == "--copy") return copyLines(argv[2], argv[3]);
  int records = 20000, runs = 3;
  bool glyco = false;
  std::string velmora = (fs::path(selfPath()).parent_path() / "Velmora").string();
  std::string keep;
  bool generate_only = false;
  std::vector<std::string> extra;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--records" && i + 1 < argc) records = std::atoi(argv[++i]);
    else if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (a == "--glyco") glyco = true;
    else if (a == "--velmora" && i + 1 < argc) velmora = argv[++i];
    else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
    else if (a == "--generate" && i + 1 < argc) { keep = argv[++i]; generate_only = true; }
    else if (a == "--") { for (++i; i < argc; ++i) extra.push_back(argv[i]); }
  }
  // At least one run is needed, as the median below reads an element of pair_ratios.
  if (runs < 1) runs = 1;
  const fs::path dir = fs::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path library = keep.empty() ? dir / "library.msp" : fs::path(keep);
  {
    // The block closes the output file at its end, so the whole library is on file before its size
    // is taken or a run reads it.
    Generator gen;
    std::string text;
    std::ofstream out(library);
    for (int i = 0; i < records; ++i) {
      gen.record(text, glyco);
      // Text is written in pieces of about 1 MB, so memory use does not grow with the number of
      // records.
      if (text.size() > (1 << 20)) {
        out << text;
        text.clear();
      }
    }
    out << text;
  }
  if (generate_only) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
  }
  const auto bytes = fs::file_size(library);

  double copy_best = 1e300, run_best = 1e300;
  std::vector<double> pair_ratios;  // each run against the copy run just before it
  int status = 0;
  for (int r = 0; r < runs; ++r) {
    // The child changes its folder, so a library path given relative to the starting folder is
    // made absolute first.
    const double copy = timeProcess({selfPath(), "--copy", fs::absolute(library).string(),
                                     (dir / "copy.msp").string()},
                                    dir, status);
    copy_best = std::min(copy_best, copy);
    std::vector<std::string> args = {velmora, fs::absolute(library).string(),
                                     (dir / "annotated.msp").string(), "-p", "n"};
    args.insert(args.end(), extra.begin(), extra.end());
    const double run = timeProcess(args, dir, status);
    run_best = std::min(run_best, run);
    pair_ratios.push_back(run / copy);
    // Velmora reports success with 1, not 0, so 0 counts as a failure here.
    if (status != 1) {
      std::fprintf(stderr, "Velmora failed with status %d\n", status);
      return 1;
    }
  }
  std::printf("library: %d %s records, %.1f MB\n", records, glyco ? "glycopeptide" : "plain",
              static_cast<double>(bytes) / 1e6);
  std::printf("line copy:    %8.3f s\n", copy_best);
  std::printf("Velmora run:  %8.3f s   %9.0f records/s\n", run_best, records / run_best);
  std::printf("ratio Velmora / copy: %.1f\n", run_best / copy_best);
  // The machine's speed drifts between runs; the ratio of runs made one after the other does not.
  std::sort(pair_ratios.begin(), pair_ratios.end());
  // With three runs the index is 3 / 2 = 1, the middle one; for an even count it is the upper of
  // the two middle values.
  std::printf("ratio of paired runs (median of %d): %.1f\n", runs,
              pair_ratios[pair_ratios.size() / 2]);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
