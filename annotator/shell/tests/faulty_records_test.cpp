// Libraries with faulty records, run through the real program: every fault named, the run
// refused without --skip-invalid, and with it the good records annotated as on their own and
// the faulty ones copied byte for byte to <output>.rejected.msp. Inputs without any record,
// gzip input and output, and the list of modification names.

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/test_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runVelmora;
using testing::TempDir;

// Three good records, each with its modifications written another way: none, an inline mark backed
// by a Mods list, and a list in the Name line. Positions count from 0, so in AMCK the M is 1 and
// the C is 2. Each record ends with a blank line, which lets the helpers below join them into a
// library by plain concatenation.
const std::string kGood[] = {
    "Name: PEPTIDEK/2\nComment: Mods=0 Parent=464.7358\nNum peaks: 3\n147.1128 1000\n"
    "244.1656 300\n800.1 20\n\n",
    "Name: AM(O)CK/2\nComment: Mods=2/1,M,Oxidation/2,C,CAM Parent=270.0\nNum peaks: 2\n"
    "100.0 5\n200.0 7\n\n",
    "Name: n[43]PEPTIDEK/2_1(0,P,Acetyl)\nNum peaks: 1\n147.1128 10\n\n",
};

// A record with one fault and a piece of the message it must cause. kind serves to label a failed
// check.
struct Fault {
  const char* kind;
  std::string record;
  std::string message;  // in the log
};

// These faults are all found by the format check, before annotation starts. The order matters,
// since the messages are expected in the log in the order of this table. In the wrong residue row,
// position 3 of PEPTIDEK is T, so a CAM on C cannot match; in the glycan row, 200 letters pass the
// limit of 199.
const Fault kFaults[] = {
    {"unknown residue", "Name: PEPTXDEK/2\nComment: Mods=0\nNum peaks: 1\n100.0 10\n\n",
     "Name: PEPTXDEK/2: X is not a residue."},
    {"unknown modification", "Name: PEPTIDEK/2_1(3,T,Foo)\nNum peaks: 1\n100.0 10\n\n",
     "mod Foo in 1(3,T,Foo) unknown."},
    {"modification on the wrong residue",
     "Name: PEPTIDEK/2\nComment: Mods=1/3,C,CAM\nNum peaks: 1\n100.0 10\n\n",
     "mod /3,C,CAM do not match sequence."},
    {"Name without /", "Name: PEPTIDEK2\nComment: Mods=0\nNum peaks: 1\n100.0 10\n\n",
     "Name: PEPTIDEK2 wrong format: without /"},
    {"missing Num peaks", "Name: PEPTIDEK/2\nComment: Mods=0\n100.0 10\n\n",
     "no \"Num peaks: \" line before the next record"},
    {"inline mark without its modification",
     "Name: AM(O)K/2\nComment: Mods=0\nNum peaks: 1\n100.0 10\n\n",
     "inline mark M(O) on residue M (position 1) has no modification"},
    {"glycan text over the limit",
     "Name: PEPNGTK/2_1(3,N,G:" + std::string(200, 'H') + ")\nNum peaks: 1\n100.0 10\n\n",
     "has more than 199 characters."},
};

// Over the glycan limit of the annotation: found when the record is annotated.
const std::string kTooManySubcompositions =
    "Name: AVNKTQPSVR/2_1(2,N,G:G316H316)\nNum peaks: 1\n100.0 10\n\n";

// Good and faulty records interleaved: good, fault, good, fault, ...
std::string mixedLibrary(bool with_annotation_fault) {
  std::string text;
  size_t g = 0;
  for (const Fault& f : kFaults) {
    // The good records are taken in turn: with seven faults the indexes run 0, 1, 2, 0, 1, 2, 0.
    // goodRecords must follow the same cycle, because the outputs of both libraries are compared
    // byte for byte.
    text += kGood[g++ % std::size(kGood)];
    text += f.record;
  }
  if (with_annotation_fault) text += kTooManySubcompositions;
  // A good record at the end shows that reading goes on properly after the last faulty one.
  text += kGood[0];
  return text;
}

std::string goodRecords() {
  std::string text;
  // One good record per fault, then the closing one, as in mixedLibrary: eight in all for seven
  // faults.
  for (size_t g = 0; g < std::size(kFaults); ++g) text += kGood[g % std::size(kGood)];
  return text + kGood[0];
}

std::string faultyRecords(bool with_annotation_fault) {
  std::string text;
  // Table order is also the order in mixedLibrary, so this text is exactly what the rejected file
  // must hold.
  for (const Fault& f : kFaults) text += f.record;
  return with_annotation_fault ? text + kTooManySubcompositions : text;
}

// One faulty record is enough to stop the run without --skip-invalid, but the check still goes
// through the whole library first, so that a single run names all faults.
TEST(FaultyRecords, EveryFaultIsNamedAndNothingWritten) {
  TempDir dir("faults");
  // The record with too many sub-compositions is left out: its fault shows during annotation,
  // which this run never reaches.
  dir.write("lib.msp", mixedLibrary(false));
  std::string console;
  // With --exit-codes=posix a failure is 1 and a success 0. Without the option the program's
  // statuses are the other way round, so each run in these tests passes it.
  EXPECT_EQ(runVelmora(dir.path, "lib.msp out.msp --exit-codes=posix", console), 1);
  EXPECT_FALSE(fs::exists(dir.file("out.msp")));
  EXPECT_FALSE(fs::exists(dir.file("out.msp.rejected.msp")));
  const std::string log = readFile(dir.file("out.msp.log"));
  // Where the last message was found in the log; the next one may not stand before it.
  size_t at = 0;
  for (const Fault& f : kFaults) {
    const size_t found = log.find(f.message);
    EXPECT_NE(found, std::string::npos) << f.kind << "\n" << log;
    EXPECT_GE(found, at) << f.kind << ": not in file order";  // one block per record, in order
    // A missing message leaves the position as it was. Taking over npos, the largest size_t, would
    // make the order check fail for all messages after it.
    if (found != std::string::npos) at = found;
    EXPECT_NE(console.find(f.message), std::string::npos) << f.kind;
  }
  // The summary says that nothing was set aside, why the run stopped and how to go on.
  const std::string read = std::to_string(2 * std::size(kFaults) + 1);
  const std::string good = std::to_string(std::size(kFaults) + 1);
  EXPECT_NE(console.find(read + " records read, 0 annotated, 0 set aside, " + read +
                         " not annotated\nStopped: the format check found " +
                         std::to_string(std::size(kFaults)) + " faulty records; --skip-invalid "
                         "annotates the other " + good + " records and copies the faulty ones "
                         "to out.msp.rejected.msp\n"),
            std::string::npos)
      << console;
}

// The good records are also run as a library of their own, and both outputs must be equal, so a
// faulty neighbour may not change or displace anything. The second round adds the record whose
// fault appears during annotation; it too must be missing from the output and stand in the
// rejected file, in its place in input order.
TEST(FaultyRecords, SkipInvalidAnnotatesTheGoodAndSetsAsideTheRest) {
  for (const bool annotation_fault : {false, true}) {
    TempDir dir("skip");
    dir.write("lib.msp", mixedLibrary(annotation_fault));
    dir.write("good.msp", goodRecords());
    std::string console, alone;
    ASSERT_EQ(runVelmora(dir.path, "lib.msp out.msp --skip-invalid --exit-codes=posix", console),
              0)
        << console;
    ASSERT_EQ(runVelmora(dir.path, "good.msp good_out.msp --exit-codes=posix", alone), 0);
    EXPECT_EQ(readFile(dir.file("out.msp")), readFile(dir.file("good_out.msp")));
    EXPECT_EQ(readFile(dir.file("out.msp.rejected.msp")), faultyRecords(annotation_fault));
    // Seven records are set aside in the first round and eight in the second. The number of
    // annotated records stays at eight.
    const size_t set_aside = std::size(kFaults) + (annotation_fault ? 1 : 0);
    EXPECT_NE(console.find(std::to_string(std::size(kFaults) + 1) + " annotated, " +
                           std::to_string(set_aside) + " set aside\n"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("Set aside: " + std::to_string(set_aside) +
                           " records copied to out.msp.rejected.msp\n"),
              std::string::npos)
        << console;
    // The late fault must be explained in the log as well, not just counted.
    if (annotation_fault) {
      EXPECT_NE(readFile(dir.file("out.msp.log")).find("sub-compositions"), std::string::npos);
    }
  }
}

// An odd charge text is a warning and not a fault: the run succeeds without --skip-invalid and all
// nine records are annotated, even those whose charge reads as 0. Text from the underscore on
// belongs to the modifications, so for "2abc_0" the warning quotes "abc" alone.
TEST(FaultyRecords, ChargeTextIsReadAsBeforeAndToldOncePerRecord) {
  // The Name line's charge text, and the warning its record gets (none: read as it stands).
  const std::pair<const char*, const char*> cases[] = {
      {"2", nullptr},
      {"-2", nullptr},
      {"2_1(0,P,Acetyl)", nullptr},
      {"2.5", "the charge reads as 2; \".5\" after its digits is left out."},
      {"2abc_0", "the charge reads as 2; \"abc\" after its digits is left out."},
      {"0", "the charge reads as 0, so no fragment or precursor ion forms."},
      {"nan", "the charge reads as 0 (\"nan\" is no charge), so no fragment or precursor ion forms."},
      {"", "the charge reads as 0 (nothing stands after the /), so no fragment or precursor ion forms."},
      {"0x", "the charge reads as 0 (\"x\" after its digits is left out), so no fragment or "
             "precursor ion forms."},
  };
  TempDir dir("charge-text");
  std::string library, expected_log;
  int line = 1;
  for (const auto& [charge, warning] : cases) {
    const std::string name = std::string("Name: PEPTIDEK/") + charge;
    library += name + "\nComment: Mods=0\nNum peaks: 1\n147.1128 1000\n\n";
    // The log is built in full and compared as a whole, so a warning given twice, or one for a
    // record that expects none, fails the test.
    if (warning) expected_log += "! line " + std::to_string(line) + " " + name + ": " + warning + "\n";
    line += 5;
  }
  dir.write("lib.msp", library);
  // Three threads must give the same log as one, in input order. Both rounds write to the same
  // folder, so the log also has to start afresh with each run.
  for (const char* threads : {"1", "3"}) {
    std::string console;
    EXPECT_EQ(runVelmora(dir.path, std::string("lib.msp out.msp --exit-codes=posix -t ") + threads,
                         console),
              0)
        << console;
    EXPECT_EQ(readFile(dir.file("out.msp.log")), expected_log) << threads;
    const std::string annotated = std::to_string(std::size(cases)) + " annotated";
    EXPECT_NE(console.find(annotated), std::string::npos) << console;
  }
}

// The names are G repeated 1 to 60 times followed by X, so no two messages are alike. The console
// stops after 50 and states the remaining 10, while the log keeps all 60.
TEST(FaultyRecords, ConsoleShowsTheFirstFiftyAndTheLogAll) {
  TempDir dir("many");
  std::string text;
  // Sixty different faulty records (one message kind would be cut short by kind as well).
  for (size_t i = 1; i <= 60; ++i)
    text += "Name: " + std::string(i, 'G') + "X/2\nComment: Mods=0\nNum peaks: 1\n100.0 10\n\n";
  dir.write("lib.msp", text);
  std::string console;
  EXPECT_EQ(runVelmora(dir.path, "lib.msp out.msp --exit-codes=posix", console), 1);
  // Counts how often a text occurs, moving the search on by one character after each hit.
  auto count = [](const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(console, "is not a residue."), 50u);
  EXPECT_NE(console.find("! 10 more faulty records, named in out.msp.log\n"), std::string::npos);
  EXPECT_EQ(count(readFile(dir.file("out.msp.log")), "is not a residue."), 60u);
}

// Whatever the input holds, a library without a record is a failure with one message and no
// output.
TEST(FaultyRecords, InputsWithoutRecordsFail) {
  struct Input {
    const char* what;
    std::string bytes;
    const char* before;  // shell command making the input, run in the folder
  };
  // The binary row passes its length, 11, because the bytes contain zeros that would otherwise end
  // the string early. Its literal is split after \x7f, since the E of ELF is a hex digit and would
  // be taken into the escape. The gzip row compresses the file and gives it back the name lib.msp,
  // so the name does not show that it is compressed.
  const Input inputs[] = {
      {"empty", "", ""},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\xff\xfe", 11), ""},
      {"table", "spectrum\tpeptide\tcharge\nscan=1\tPEPTIDEK\t2\n", ""},
      {"mgf", "BEGIN IONS\nTITLE=a\nPEPMASS=400\n100 5\nEND IONS\n", ""},
      {"gzip of a table", "spectrum\tpeptide\n", "gzip -n lib.msp && mv lib.msp.gz lib.msp"},
  };
  for (const Input& in : inputs) {
    TempDir dir("empty");
    dir.write("lib.msp", in.bytes);
    std::string console;
    EXPECT_EQ(runVelmora(dir.path, "lib.msp out.msp --exit-codes=posix", console, in.before), 1)
        << in.what;
    EXPECT_NE(console.find("! no \"Name: \" record found in lib.msp: it is not an MSP library.\n"),
              std::string::npos)
        << in.what << "\n" << console;
    EXPECT_FALSE(fs::exists(dir.file("out.msp"))) << in.what;
  }
}

// Gzip input is known by its first bytes; an output ending in .gz is written compressed; the
// annotated text is the same as without compression.
TEST(FaultyRecords, GzipRoundTrips) {
  TempDir dir("gzip");
  dir.write("lib.msp", goodRecords());
  std::string console;
  ASSERT_EQ(runVelmora(dir.path, "lib.msp plain.msp --exit-codes=posix", console), 0);
  ASSERT_EQ(runVelmora(dir.path, "packed out1.msp --exit-codes=posix", console,
                       "gzip -n -c lib.msp > packed"),
            0)
      << console;
  EXPECT_EQ(readFile(dir.file("out1.msp")), readFile(dir.file("plain.msp")));
  ASSERT_EQ(runVelmora(dir.path, "packed out2.msp.gz --exit-codes=posix", console), 0) << console;
  // The system's gzip unpacks the output, so the check does not rely on the program reading back
  // what it wrote itself.
  ASSERT_EQ(std::system(("gzip -d -c '" + dir.file("out2.msp.gz").string() + "' > '" +
                         dir.file("out2.msp").string() + "'")
                            .c_str()),
            0);
  EXPECT_EQ(readFile(dir.file("out2.msp")), readFile(dir.file("plain.msp")));
  // Members one after the other are one text, as gunzip reads them; a damaged file, and bytes
  // after the last member that begin no member, are named as such and annotate nothing.
  const struct {
    // Shell command that makes in.gz from packed before the run. The first one also writes
    // twice.msp, the plain text that two joined members must equal.
    const char* make;
    const char* said;  // nullptr: read as the library
  } inputs[] = {
      {"cat packed packed > in.gz && cat lib.msp lib.msp > twice.msp", nullptr},
      {"head -c 40 packed > in.gz", "in.gz is gzip-compressed but cannot be decompressed (damaged or cut short)"},
      {"cp packed in.gz && head -c 512 /dev/zero >> in.gz",
       "in.gz is gzip-compressed but has trailing data after the last member (from byte "},
      {"cp packed in.gz && echo text >> in.gz", "has trailing data after the last member"},
  };
  for (const auto& input : inputs) {
    // An output left by the round before would spoil the check that a refused input writes none.
    fs::remove(dir.file("out3.msp"));
    const int status =
        runVelmora(dir.path, "in.gz out3.msp --exit-codes=posix", console, input.make);
    // Two members in one file must be read as the library twice over, so the output is compared
    // with that of twice.msp. Stopping after the first member would lose half the records without
    // any message.
    if (!input.said) {
      ASSERT_EQ(status, 0) << console;
      ASSERT_EQ(runVelmora(dir.path, "twice.msp twice_out.msp --exit-codes=posix", console), 0);
      EXPECT_EQ(readFile(dir.file("out3.msp")), readFile(dir.file("twice_out.msp")));
      continue;
    }
    EXPECT_EQ(status, 1) << input.make;
    // Damage and trailing data have messages of their own. Even 512 zero bytes after the last
    // member count as trailing data.
    EXPECT_NE(console.find(input.said), std::string::npos) << console;
    EXPECT_FALSE(fs::exists(dir.file("out3.msp"))) << input.make;
  }
}

// Every output named *.gz is compressed: the library, the mzSpecLib file and the report hold
// the texts of their plain twins (the report's run time aside).
TEST(FaultyRecords, EveryOutputNamedGzIsCompressed) {
  TempDir dir("gzip-outputs");
  dir.write("lib.msp", goodRecords());
  std::string console;
  ASSERT_EQ(runVelmora(dir.path, "lib.msp plain.msp --mzspeclib lib.txt --report page.html -t 2 "
                                 "--exit-codes=posix",
                       console),
            0)
      << console;
  fs::create_directories(dir.file("packed"));
  // The second run works in a subfolder and differs in its output names and in the path to the
  // input. The annotated library and the mzSpecLib text must still equal their twins, so neither
  // may depend on those paths.
  ASSERT_EQ(runVelmora(dir.file("packed"), "../lib.msp plain.msp.gz --mzspeclib lib.txt.gz "
                                           "--report page.html.gz -t 2 --exit-codes=posix",
                       console),
            0)
      << console;
  // Unpacks one output next to itself as <name>.text and returns the text. The first two bytes are
  // checked beforehand: 1f 8b opens every gzip member, so a plain file under a .gz name is noticed
  // here.
  const auto gunzipped = [&](const std::string& name) {
    const fs::path packed = dir.file("packed") / name;
    EXPECT_EQ(readFile(packed).substr(0, 2), "\x1f\x8b") << name;
    EXPECT_EQ(std::system(("gzip -d -c '" + packed.string() + "' > '" + packed.string() + ".text'").c_str()), 0);
    return readFile(packed.string() + ".text");
  };
  EXPECT_EQ(gunzipped("plain.msp.gz"), readFile(dir.file("plain.msp")));
  EXPECT_EQ(gunzipped("lib.txt.gz"), readFile(dir.file("lib.txt")));
  const std::string page = gunzipped("page.html.gz");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  const std::string plain_page = readFile(dir.file("page.html"));
  // The run time printed in the page can differ in its number of digits, so the lengths may be up
  // to 16 characters apart instead of the pages being compared whole.
  EXPECT_NEAR(static_cast<double>(page.size()), static_cast<double>(plain_page.size()), 16.0);
  // Equal last characters show that the compressed page was written to its end.
  EXPECT_EQ(page.substr(page.size() - 8), plain_page.substr(plain_page.size() - 8));
}

TEST(FaultyRecords, ListModsGivesEveryNameWithFormulaAndOrigin) {
  TempDir dir("mods");
  dir.write("mod_added.txt", "Asn->Asp\tH-1N-1O\tcomment\nOxidation\tO2\nGlu->Met\tH2O-2S\n");
  dir.write("element_mw.txt", readFile(fs::path(VELMORA_DATA_DIR) / "element_mw.txt"));
  std::string console;
  ASSERT_EQ(runVelmora(dir.path, "--list-mods --exit-codes=posix", console), 0) << console;
  // Each entry has a newline at both ends and so matches a complete line; a formula O2 for
  // Oxidation would not pass as O. The order of the list is not checked.
  const char* lines[] = {
      "\nAsn->Asp\tH-1N-1O\tmod_added.txt line 1\n", "\nGlu->Met\tH2O-2S\tmod_added.txt line 3\n",
      "\nOxidation\tO\tbuilt in\n",  // a built-in name keeps its formula
      "\nGlu->pyro-Glu\tH-2O-1\tbuilt in\n", "\nGln->pyro-Glu\tH-3N-1\tbuilt in\n",
      "\nTMT6plex\tZy\tbuilt in\n", "\nSulfo\tO3S\tbuilt in\n",
  };
  for (const char* line : lines) EXPECT_NE(console.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace velmora
