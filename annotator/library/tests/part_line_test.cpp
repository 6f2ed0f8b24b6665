// The part line velmora-split writes at the top of a part: read back exactly, refused when
// malformed, taken only as a first line, and what Velmora does with it: line numbers of the
// whole library, an empty part that is no failure, a malformed line that stops the run.

#include <gtest/gtest.h>

#include "library/part_line.h"
#include "test_support/test_context.h"

namespace velmora {
namespace {

using testing::readFile;
using testing::runVelmora;
using testing::TempDir;

// Well-formed in each of its 8 fields: part 2 of 5 is in range and 400 + 200 does not pass 1000.
// readPartLine sees this line alone, so the text fingerprint need not belong to any text.
const std::string kLine =
    "#velmora-part 2/5 first=400 records=200 total=1000 lines-before=12345 library=3f2a9c0d11e2b7a4 "
    "text=00112233445566ff";

// A part line with the fingerprint of `rest`, the text after it.
std::string lineFor(std::string_view rest, const std::string& head = "#velmora-part 2/5 first=400 "
                                                                   "records=200 total=1000 "
                                                                   "lines-before=12345 "
                                                                   "library=3f2a9c0d11e2b7a4") {
  // The result has no line end; callers add their own, LF or CRLF. `head` must stop before the
  // text field, since the fingerprint is appended here from `rest`, which ties the line to exactly
  // that text.
  return head + " text=" + libraryFingerprint(rest);
}

TEST(PartLine, ReadsBackWhatIsWritten) {
  PartLine part;
  std::string error;
  ASSERT_TRUE(readPartLine(kLine, part, error)) << error;
  EXPECT_EQ(part.index, 2);
  EXPECT_EQ(part.count, 5);
  EXPECT_EQ(part.first_record, 400);
  EXPECT_EQ(part.records, 200);
  EXPECT_EQ(part.total_records, 1000);
  EXPECT_EQ(part.lines_before, 12345);
  EXPECT_EQ(part.library, "3f2a9c0d11e2b7a4");
  EXPECT_EQ(part.text, "00112233445566ff");
  // Writing the part again gives the same bytes, so reader and writer agree on the order of the
  // fields, the blanks and the digits.
  EXPECT_EQ(partLineText(part), kLine);
  EXPECT_EQ(libraryFingerprint("Name: A/1\n").size(), 16u);
  EXPECT_NE(libraryFingerprint("Name: A/1\n"), libraryFingerprint("Name: A/2\n"));
}

TEST(PartLine, MalformedLinesAreRefused) {
  // Each line is paired with a piece of the message it must give. A doubled blank counts as an
  // empty field, making 9. The part number runs from 1 to the count, so 0/5 and 6/5 fail.
  // 9999999999999999999 is above the signed 64-bit limit of 9223372036854775807 and is refused as
  // no number. 900 + 200 = 1100 passes the total of 1000. Fingerprints take lowercase digits only.
  const std::pair<std::string, const char*> cases[] = {
      {"#velmora-part 2/5 first=400 records=200 total=1000 lines-before=12345", "not 8 fields"},
      {"#velmora-part  2/5 first=400 records=200 total=1000 lines-before=1 library=3f2a9c0d11e2b7a4 text=3f2a9c0d11e2b7a4",
       "not 8 fields"},
      {"#velmora-part 0/5 first=400 records=200 total=1000 lines-before=1 library=3f2a9c0d11e2b7a4 text=3f2a9c0d11e2b7a4",
       "\"0/5\" is no <part>/<parts>"},
      {"#velmora-part 6/5 first=400 records=200 total=1000 lines-before=1 library=3f2a9c0d11e2b7a4 text=3f2a9c0d11e2b7a4",
       "\"6/5\" is no <part>/<parts>"},
      {"#velmora-part 2/5 first=-4 records=200 total=1000 lines-before=1 library=3f2a9c0d11e2b7a4 text=3f2a9c0d11e2b7a4",
       "\"first=-4\" where first=<number> belongs"},
      {"#velmora-part 2/5 records=200 first=400 total=1000 lines-before=1 library=3f2a9c0d11e2b7a4 text=3f2a9c0d11e2b7a4",
       "\"records=200\" where first=<number> belongs"},
      {"#velmora-part 2/5 first=400 records=200 total=1000 lines-before=1e3 library=3f2a9c0d11e2b7a4 text=3f2a9c0d11e2b7a4",
       "\"lines-before=1e3\" where lines-before=<number> belongs"},
      {"#velmora-part 2/5 first=400 records=200 total=1000 lines-before=9999999999999999999 "
       "library=3f2a9c0d11e2b7a4 text=3f2a9c0d11e2b7a4",
       "where lines-before=<number> belongs"},
      {"#velmora-part 2/5 first=900 records=200 total=1000 lines-before=1 library=3f2a9c0d11e2b7a4 text=3f2a9c0d11e2b7a4",
       "its records end after the library's total"},
      {"#velmora-part 2/5 first=400 records=200 total=1000 lines-before=1 library=3F2A9C0D11E2B7A4 text=3f2a9c0d11e2b7a4",
       "where library=<16 hexadecimal digits> belongs"},
      {"#velmora-part 2/5 first=400 records=200 total=1000 lines-before=1 library=3f2a text=3f2a9c0d11e2b7a4",
       "where library=<16 hexadecimal digits> belongs"},
      {"#velmora-part 2/5 first=400 records=200 total=1000 lines-before=1 library=3f2a9c0d11e2b7a4 "
       "text=none",
       "where text=<16 hexadecimal digits> belongs"},
  };
  for (const auto& [line, reason] : cases) {
    PartLine part;
    std::string error;
    EXPECT_FALSE(readPartLine(line, part, error)) << line;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    // Whatever the reason, the message also shows the right form of the line.
    EXPECT_NE(error.find("velmora-split writes \"#velmora-part <part>/<parts> first=<record>"),
              std::string::npos)
        << error;
  }
}

TEST(PartLine, OnlyAFirstLineWithTheMarkIsAPartLine) {
  // takePartLine has three outcomes: "taken" returns true with a part, "none" returns true without
  // one, "refused" returns false.
  struct Case {
    std::string text;
    const char* outcome;
    std::string rest;  // the text after a part line taken
  };
  // The fingerprint covers the text after the part line's own line end, be it LF or CRLF, and
  // depends on the order of the records. A part line may also end the text with no line end. The
  // mark must stand as a whole word: "#velmora-partial" is ordinary text, while the bare mark is a
  // part line that is malformed.
  const Case cases[] = {
      {lineFor("Name: A/1\n") + "\nName: A/1\n", "taken", "Name: A/1\n"},
      {lineFor("Name: A/1\r\n") + "\r\nName: A/1\r\n", "taken", "Name: A/1\r\n"},
      {lineFor(""), "taken", ""},
      // A part whose text is not the one its line names: changed after the split.
      {lineFor("Name: A/1\n") + "\nName: A/2\n", "refused", ""},
      {lineFor("Name: A/1\nName: B/1\n") + "\nName: B/1\nName: A/1\n", "refused", ""},
      {"Name: A/1\n" + kLine + "\n", "none", ""},
      {"\n" + kLine + "\n", "none", ""},
      {"#velmora-partial list\n", "none", ""},
      {"# velmora-part 1/1\n", "none", ""},
      {"#velmora-part\n", "refused", ""},
      {"#velmora-part 1/1\n", "refused", ""},
  };
  for (const Case& c : cases) {
    std::string_view rest = c.text;
    std::optional<PartLine> part;
    std::string error;
    const bool read = takePartLine(rest, part, error);
    EXPECT_EQ(read ? (part ? "taken" : "none") : "refused", std::string(c.outcome)) << c.text;
    if (read) {
      // A part line taken is cut off the front of `rest`; with none, `rest` stays whole. After a
      // refusal it is not looked at.
      EXPECT_EQ(rest, part ? c.rest : c.text);
    }
  }
}

TEST(PartLine, VelmoraNumbersAPartsLinesFromTheLibrary) {
  TempDir dir("part-line-run");
  const std::string record =
      "Name: PEPTIDEK/2\nComment: Mods=0 Parent=999.9\nNum peaks: 1\n147.1128 1000\n\n";
  const std::string line =
      lineFor(record, "#velmora-part 2/3 first=10 records=1 total=12 lines-before=100 "
                      "library=0123456789abcdef") + "\n";
  dir.write("part.msp", line + record);
  std::string out;
  // runVelmora gives 1 for a finished run and 0 for one that stopped.
  ASSERT_EQ(runVelmora(dir.path, "part.msp out.msp -p n", out), 1) << out;
  EXPECT_EQ(readFile(dir.file("out.msp.log")).rfind("! line 102: theoretical m/z=", 0), 0u);
  // The output starts with the record itself: the part line is not copied into it.
  EXPECT_EQ(readFile(dir.file("out.msp")).rfind("Name: PEPTIDEK/2\n", 0), 0u);

  // A part past the records is annotated into an empty output.
  dir.write("empty.msp", lineFor("", "#velmora-part 3/3 first=12 records=0 total=12 "
                                     "lines-before=130 library=0123456789abcdef") + "\n");
  ASSERT_EQ(runVelmora(dir.path, "empty.msp empty_out.msp", out), 1) << out;
  EXPECT_EQ(readFile(dir.file("empty_out.msp")), "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("empty_out.msp.log")));

  dir.write("bad.msp", "#velmora-part 2/3 first=10\n" + record);
  EXPECT_EQ(runVelmora(dir.path, "bad.msp bad_out.msp", out), 0);
  EXPECT_NE(out.find("! bad.msp begins with a malformed part line (\"#velmora-part 2/3 first=10\" "
                     "is not 8 fields apart by single blanks); velmora-split writes"),
            std::string::npos)
      << out;
  EXPECT_FALSE(std::filesystem::exists(dir.file("bad_out.msp")));

  // One byte changed after the split: the part is refused, nothing is annotated.
  std::string changed = line + record;
  // In the record, 1000 is the intensity of its one peak. Turning its 1 into a 2 keeps each line
  // well-formed and the length the same, so the fingerprint is what can tell the change.
  changed[changed.find("1000")] = '2';
  dir.write("changed.msp", changed);
  EXPECT_EQ(runVelmora(dir.path, "changed.msp changed_out.msp", out), 0);
  EXPECT_NE(out.find("! changed.msp is not the part velmora-split wrote: its text's fingerprint is "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("(records changed, moved or cut after the split); split the library again."),
            std::string::npos)
      << out;
  EXPECT_FALSE(std::filesystem::exists(dir.file("changed_out.msp")));
}

}  // namespace
}  // namespace velmora
