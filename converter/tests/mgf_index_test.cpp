#include <gtest/gtest.h>

#include "mgf_index.h"
#include "test_support.h"

namespace trascon {
namespace {

using testing::ScratchDir;

std::string block(const std::string& title, const std::string& pepmass, const std::string& peaks,
                  bool end = true) {
  return "BEGIN IONS\nTITLE=" + title + "\nPEPMASS=" + pepmass + "\nCHARGE=2+\n" + peaks +
         (end ? "END IONS\n" : "");
}

// A table whose first column names the given spectra, then the index over the scratch folder.
ConverterJob indexed(const ScratchDir& dir, const std::string& table, Engine engine, std::ostringstream& console) {
  ConverterJob job = testing::makeJob(dir.write("table.tsv", table), "", console);
  // The raw file names have to be collected first, as they decide which MGF files are looked for.
  // EXPECT is used because the ASSERT macros return without a value and can't stand in a function
  // that returns a job.
  EXPECT_EQ(collectRawFiles(job, engine), 1);
  EXPECT_EQ(indexMgfFiles(job, engine), 1);
  return job;
}

TEST(TrasconMgfIndex, DirectoryKeepsItsLastSeparator) {
  EXPECT_EQ(mgfDirectory("D:\\data\\psm.tsv"), "D:\\data\\");
  EXPECT_EQ(mgfDirectory("data/psm.tsv"), "data/");
  EXPECT_EQ(mgfDirectory("psm.tsv"), "");
  // A backslash takes precedence over a slash: the cut is after "b\", although a slash comes later
  // in the path.
  EXPECT_EQ(mgfDirectory("a/b\\c/psm.tsv"), "a/b\\");
}

TEST(TrasconMgfIndex, RawFilesComeFromTheSpectrumColumn) {
  ScratchDir dir;
  std::ostringstream console;
  ConverterJob job = testing::makeJob(
      dir.write("psm.tsv", "Spectrum\tx\tPeptide\n\"runB.2045.2045.3\"\ty\nrunA.1.1.2\ty\nnotab\n\t\n"), "",
      console);
  ASSERT_EQ(collectRawFiles(job, Engine::MSFragger), 1);
  // Quotes are removed and the name ends at the first dot, a line without a tab counts as its
  // first column, and an empty first column adds nothing. Numbers follow the sorted names and not
  // the table: runB comes first there but gets 2.
  EXPECT_EQ(job.raw_file_index, (std::map<std::string, int>{{"notab", 0}, {"runA", 1}, {"runB", 2}}));

  ConverterJob missing = testing::makeJob(dir.file("absent.tsv"), "", console);
  EXPECT_EQ(collectRawFiles(missing, Engine::MSFragger), 0);
  EXPECT_EQ(console.str(), dir.file("absent.tsv") + "can not open.\n");
}

TEST(TrasconMgfIndex, LaterSuffixWinsAndTitlesMustOpenTheLine) {
  ScratchDir dir;
  dir.write("run1.mgf", block("run1.5.5.2", "500.1", "100.0 1.0\n") + block("run1.6.6.2", "600.1", "1.0 1.0\n"));
  dir.write("run1_calibrated.mgf", block("run1.5.5.2 further text", "500.2 99.0", "100.0 1.0\n200.0 2.0\n") +
                                       "COMMENT TITLE=run1.7.7.2\n" + block("run10.8.8.2", "800", "1.0 1.0\n"));
  dir.write("run2_HCDFT.mgf", block("run2.9.9.2.0.dta", "900.5", "1.0 1.0\n"));
  // The three run2 files hold the same title with 3, 1 and 0 peaks, so the peak count alone tells
  // which file the spectrum was read from.
  dir.write("run2_CIDFT.mgf", block("run2.9.9.2.0.dta", "900.5 12.0", "1.0 1.0\n2.0 2.0\n3.0 3.0\n"));
  dir.write("run2.mgf", block("run2.9.9.2.0.dta", "900.5", ""));
  std::ostringstream console;

  ConverterJob ms = indexed(dir, "Spectrum\nrun1.5.5.2\n", Engine::MSFragger, console);
  SpectrumReader reader;
  EXPECT_TRUE(isIndexed(ms, "run1", 5));
  // Scan 6 is only in run1.mgf. The calibrated file replaces single spectra, so those it lacks
  // stay available from the plain file.
  EXPECT_TRUE(isIndexed(ms, "run1", 6));
  EXPECT_FALSE(isIndexed(ms, "run1", 7));  // "TITLE=" in the middle of a line is no title
  EXPECT_FALSE(isIndexed(ms, "run1", 8));  // a title of run10 is not one of run1
  IndexedSpectrum s = readIndexedSpectrum(ms, reader, "run1", 5, Engine::MSFragger);
  EXPECT_TRUE(s.complete);
  EXPECT_EQ(s.peak_count, 2);
  EXPECT_EQ(s.pepmass_text, " PEPMASS=500.2");  // the intensity is dropped

  ConverterJob pg = indexed(dir, "GlySpec\nrun2.9.9.2.0.dta\n", Engine::PGlyco, console);
  s = readIndexedSpectrum(pg, reader, "run2", 9, Engine::PGlyco);
  EXPECT_EQ(s.peak_count, 3);                         // "_CIDFT" over "_HCDFT" over ".mgf"
  EXPECT_EQ(s.pepmass_text, " PEPMASS=900.5 12.0");  // the whole line is kept
  EXPECT_TRUE(console.str().empty());
}

// An MGF file that is there and cannot be read stops the run naming it; the other files of the
// raw file are never used in its place.
TEST(TrasconMgfIndex, AnMgfThatCannotBeReadIsAnError) {
  ScratchDir dir;
  dir.write("run1.mgf", block("run1.5.5.2", "500.1", "100.0 1.0\n"));
  std::filesystem::create_directory(dir.file("run1_calibrated.mgf"));
  std::ostringstream console;
  ConverterJob job = testing::makeJob(dir.write("table.tsv", "Spectrum\nrun1.5.5.2\n"), "", console);
  ASSERT_EQ(collectRawFiles(job, Engine::MSFragger), 1);
  EXPECT_EQ(indexMgfFiles(job, Engine::MSFragger), 0);
  EXPECT_EQ(console.str(), dir.file("run1_calibrated.mgf") +
                               " could not be read to its end (Is a directory); the conversion stopped.\n");
}

TEST(TrasconMgfIndex, SpectrumEndsOnlyAtItsOwnEndLine) {
  ScratchDir dir;
  // Four spectra share one file: scan 1 with CRLF line ends, scan 2 cut off by the next BEGIN
  // IONS, scan 3 whole, and scan 4 with neither a PEPMASS line nor a valid end line.
  dir.write("run1_calibrated.mgf",
            "BEGIN IONS\r\nTITLE=run1.1.1.2\r\nPEPMASS=400.0 5.0\r\n100.5 10.0\r\n200.5 20.0\r\nEND IONS\r\n" +
                block("run1.2.2.2", "410.0", "1.0 1.0\n", false) + block("run1.3.3.2", "420.0", "3.0 3.0\n") +
                "BEGIN IONS\nTITLE=run1.4.4.2\n5.0 5.0\nEND IONSX\n");
  std::ostringstream console;
  ConverterJob job = indexed(dir, "Spectrum\nrun1.1.1.2\n", Engine::MSFragger, console);
  SpectrumReader reader;

  IndexedSpectrum crlf = readIndexedSpectrum(job, reader, "run1", 1, Engine::MSFragger);
  EXPECT_TRUE(crlf.complete);
  // The carriage returns are gone from the peak text; left in, they would end up in the library.
  EXPECT_EQ(crlf.peak_text, "100.5 10.0\n200.5 20.0\n");
  EXPECT_EQ(crlf.pepmass_text, " PEPMASS=400.0");

  IndexedSpectrum cut = readIndexedSpectrum(job, reader, "run1", 2, Engine::MSFragger);
  EXPECT_FALSE(cut.complete);  // the next BEGIN IONS ends it without merging peaks
  EXPECT_EQ(cut.peak_count, 1);

  // The cut spectrum before it must not swallow this one, so scan 3 has to come back whole and
  // with its own peak only.
  IndexedSpectrum after = readIndexedSpectrum(job, reader, "run1", 3, Engine::MSFragger);
  EXPECT_TRUE(after.complete);
  EXPECT_EQ(after.peak_text, "3.0 3.0\n");

  IndexedSpectrum last = readIndexedSpectrum(job, reader, "run1", 4, Engine::MSFragger);
  EXPECT_FALSE(last.complete);  // only a line of exactly "END IONS" ends a spectrum
  EXPECT_EQ(last.pepmass_text, "");
}

// The files looked for are every name tried, raw file by raw file in the order tried, with the
// spectra of those found: what a conversion without records lists.
TEST(TrasconMgfIndex, TheFilesLookedForAreEveryNameTriedInOrder) {
  ScratchDir dir;
  dir.write("r2_calibrated.mgf", block("r2.5.5.2", "500.1", "100.0 1.0\n"));
  dir.write("g2_HCDFT.mgf", block("g2.5.5.2", "500.1", "100.0 1.0\n") + block("g2.6.6.2", "500.1", "1.0 1.0\n"));
  struct Case {
    std::string table;
    Engine engine;
    std::vector<std::pair<std::string, long long>> looked_for;
  } cases[] = {
      {"Spectrum\nr1.5.5.2\nr2.5.5.2\n", Engine::MSFragger,
       {{"r1_calibrated.mzML", -1}, {"r1.mzML", -1}, {"r1_uncalibrated.mzML", -1}, {"r1.mzXML", -1}, {"r1.mgf", -1},
        {"r1_calibrated.mgf", -1}, {"r2_calibrated.mzML", -1}, {"r2.mzML", -1}, {"r2_uncalibrated.mzML", -1},
        {"r2.mzXML", -1}, {"r2.mgf", -1}, {"r2_calibrated.mgf", 1}}},
      // Without an MGF file, the mzML file is looked for after the MGF names.
      {"GlySpec\ng1.5.5.2.0.dta\ng2.5.5.2.0.dta\n", Engine::PGlyco,
       {{"g1.mgf", -1}, {"g1_HCDFT.mgf", -1}, {"g1_CIDFT.mgf", -1}, {"g1.mzML", -1}, {"g2.mgf", -1},
        {"g2_HCDFT.mgf", 2}, {"g2_CIDFT.mgf", -1}}},
  };
  for (Case& c : cases) {
    std::ostringstream console;
    const ConverterJob job = indexed(dir, c.table, c.engine, console);
    std::vector<std::pair<std::string, long long>> looked_for;
    for (const MgfFileLookup& file : job.mgf_files_looked_for) looked_for.emplace_back(file.path, file.spectra);
    for (auto& [name, spectra] : c.looked_for) name = dir.file(name);
    EXPECT_EQ(looked_for, c.looked_for) << c.table;
  }
}

// A file indexed and gone when its spectrum is read: the spectrum could not be read, which is
// another reason than a spectrum cut short.
TEST(TrasconMgfIndex, AnMgfGoneAfterItsIndexIsAReadError) {
  ScratchDir dir;
  dir.write("run1_calibrated.mgf", block("run1.5.5.2", "500.1", "100.0 1.0\n"));
  std::ostringstream console;
  ConverterJob job = indexed(dir, "Spectrum\nrun1.5.5.2\n", Engine::MSFragger, console);
  ASSERT_TRUE(isIndexed(job, "run1", 5));
  std::filesystem::remove(dir.file("run1_calibrated.mgf"));
  SpectrumReader reader;
  const IndexedSpectrum s = readIndexedSpectrum(job, reader, "run1", 5, Engine::MSFragger);
  EXPECT_FALSE(s.complete);
  EXPECT_EQ(s.read_error, dir.file("run1_calibrated.mgf") + ": No such file or directory");
}

// A peak line is copied only as the annotator takes it: two numbers, and quotes only around
// the field after them, where the labels go.
TEST(TrasconMgfIndex, PeakLinesAreTakenAsTheAnnotatorTakesThem) {
  const std::pair<const char*, bool> cases[] = {
      {"100.5 10.0", true},
      {"100.5\t10.0\t2+", true},
      {" .5 -.5", true},
      {"100.5 10.0 \"b2/0.1\"", true},
      {"100.5 10.0\t\"b2,y1\" more", true},
      {"100.5", false},
      {"100.5 \t", false},
      {"100.5 abc", false},
      {"100.5 10\"x\"", false},      // the quotes open in the intensity
      {"100.5\"a\" 10.0", false},    // and in the m/z
      {"100.5 \"10.0\"", false},
      {"100.5 10.0 \"a", false},
      {"100.5 10.0 \"a\" \"b\"", false},
  };
  for (const auto& [line, usable] : cases) EXPECT_EQ(usablePeakLine(line), usable) << line;
}

TEST(TrasconMgfIndex, ManyRawFilesAreIndexedAndRead) {
  // More raw files than file descriptors would allow if every MGF file stayed open.
  ScratchDir dir;
  std::string table = "Spectrum\n";
  const int raw_files = 150;
  for (int r = 0; r < raw_files; ++r) {
    const std::string name = "r" + std::to_string(r);
    table += name + "." + std::to_string(r) + "." + std::to_string(r) + ".2\n";
    // The first peak carries the number of the raw file, such as 149.5 for r149, so a spectrum
    // read from the wrong file can't pass. Scan 0 of r0 is covered as well.
    dir.write(name + "_calibrated.mgf", block(name + "." + std::to_string(r) + "." + std::to_string(r) + ".2",
                                              "500", std::to_string(r) + ".5 1.0\n"));
  }
  std::ostringstream console;
  ConverterJob job = indexed(dir, table, Engine::MSFragger, console);
  ASSERT_EQ(job.raw_file_index.size(), static_cast<std::size_t>(raw_files));
  SpectrumReader reader;
  // The names sort as text, with r10 before r2, so counting down from 149 jumps between index
  // entries and the reader has to change files in no helpful order.
  for (int r = raw_files - 1; r >= 0; --r) {
    IndexedSpectrum s = readIndexedSpectrum(job, reader, "r" + std::to_string(r), r, Engine::MSFragger);
    ASSERT_TRUE(s.complete) << r;
    EXPECT_EQ(s.peak_text, std::to_string(r) + ".5 1.0\n");
  }
}

}  // namespace
}  // namespace trascon
