/*
 * Tests how a typed DOS name becomes a Linux path, in two stages. normaliseName works on the text
 * and a given working directory: it splits the name into parts, upper-cases and shortens them, or
 * returns a failure number. resolveName then takes that result to the disk, where existing entries
 * keep their own spelling and new ones get the normalised one. The last tests change the process
 * locale, because it decides which bytes spell a code page 437 character in a file name.
 */
#include "io/files/dos_name.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>

#include "io/failure.h"
#include "test_support.h"

namespace qz {
namespace {

// The path is compared only when failure is 0, so rows for refused names leave it empty.
struct NameCase {
  std::string name;
  std::string path;  // with cwd /work/dir
  int failure;
};

TEST(DosName, Normalisation) {
  // A part without a dot spills into an extension: "abcdefghijkl" keeps eight letters, takes "ijk"
  // as extension and drops the "l". With a dot, a long extension is cut but a base over eight
  // letters is refused. Going up stops at the root, so four ".." from /work/dir still give /R.CMD.
  // "c:x.cmd" has no slash after the drive and stays relative to the working directory.
  const NameCase cases[] = {
      {"abc.cmd", "/work/dir/ABC.CMD", 0},
      {"test", "/work/dir/TEST", 0},
      {"abcdefgh.cmd", "/work/dir/ABCDEFGH.CMD", 0},
      {"abcdefghi.cmd", "", kBadFileName},
      {"abcdefghi", "/work/dir/ABCDEFGH.I", 0},
      {"abcdefghijkl", "/work/dir/ABCDEFGH.IJK", 0},
      {"a.b.cmd", "", kBadFileName},
      {"a.cmdx", "/work/dir/A.CMD", 0},
      {".cmd", "", kBadFileName},
      {"", "", kBadFileName},
      {"TEST.CMD.cmd", "", kBadFileName},
      {"sub/test.cmd", "/work/dir/SUB/TEST.CMD", 0},
      {"sub\\test.cmd", "/work/dir/SUB/TEST.CMD", 0},
      {"..\\up.cmd", "/work/UP.CMD", 0},
      {"./x/../y.cmd", "/work/dir/Y.CMD", 0},
      {"../../../../r.cmd", "/R.CMD", 0},
      {"C:\\DL\\X.cmd", "/DL/X.CMD", 0},
      {"c:x.cmd", "/work/dir/X.CMD", 0},
      {"/abs/f.cmd", "/ABS/F.CMD", 0},
      {"D:\\x.cmd", "", kDeviceUnavailable},
      {"a:x.cmd", "", kDeviceUnavailable},
      {"a*.cmd", "", kBadFileName},
      {"a?.cmd", "", kBadFileName},
      {"a\x01.cmd", "", kBadFileName},
      {"a+b.cmd", "", kBadFileName},
      {"a,b.cmd", "", kBadFileName},
      {"a;b.cmd", "", kBadFileName},
      {"a<b.cmd", "", kBadFileName},
      {"a=b.cmd", "", kBadFileName},
      {"a>b.cmd", "", kBadFileName},
      {"a[b.cmd", "", kBadFileName},
      {"a]b.cmd", "", kBadFileName},
      {"a|b.cmd", "", kBadFileName},
      {"a\"b.cmd", "", kBadFileName},
      {"c:a:b.cmd", "", kBadFileName},
      {"a//b.cmd", "", kBadFileName},
      {"sub/.hidden", "", kBadFileName},
      {"verylongdir/x.cmd", "/work/dir/VERYLONG.DIR/X.CMD", 0},
      {std::string(125, 'a') + ".cmd", "", kBadFileName},
      {"..", "", kBadFileName},
  };
  for (const auto& c : cases) {
    NormalisedName n = normaliseName(c.name, "/work/dir");
    EXPECT_EQ(n.failure, c.failure) << c.name;
    if (c.failure == 0) {
      EXPECT_EQ(n.path(), c.path) << c.name;
    }
  }
}

TEST(DosName, LengthLimitCountsTheNameAsGivenNotTheWorkingDirectory) {
  // This directory is 402 characters long and its parts break the short name rules, yet it must
  // not cause a refusal.
  std::string deep = "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
  std::string name = std::string(8, 'n') + ".cmd";
  EXPECT_EQ(normaliseName(name, deep).failure, 0);
  std::string given(kMaxNameLength, 'x');
  // Slashes at 8, 17, 26 and so on keep the parts to eight letters at most, so the length is the
  // only limit under test.
  for (size_t i = 8; i < given.size(); i += 9) given[i] = '/';
  EXPECT_EQ(normaliseName(given, "/").failure, 0);
  EXPECT_EQ(normaliseName(given + "y", "/").failure, kBadFileName);
}

// The check the fuzzer holds every accepted name to: it must take a command
// file's name with its extension and refuse every byte a name cannot hold,
// or the fuzzer's check passes whatever normalisation lets through.
TEST(DosName, OnePartObeysTheShortNameRules) {
  // Parts are judged as normalisation leaves them: lower case fails, and so does "ABCDEFGHI",
  // which normaliseName would have split into "ABCDEFGH.I".
  const struct {
    std::string_view part;
    bool dos;
  } cases[] = {
      {"TEST.CMD", true},     {"TEST", true},    {"ABCDEFGH.CMD", true},
      {"A.B", true},          {"..", false},     {"TEST.", true},
      {"ABCDEFGHI", false},   {"A.CMDX", false}, {".CMD", false},
      {"A.B.C", false},       {"", false},       {"test.cmd", false},
      {"A*.CMD", false},      {"A?.CMD", false}, {"A\"B", false},
      {"A+B", false},         {"A,B", false},    {"A:B", false},
      {"A;B", false},         {"A<B", false},    {"A=B", false},
      {"A>B", false},         {"A[B", false},    {"A]B", false},
      {"A|B", false},         {"A/B", false},    {"A\\B", false},
      {"A\x01.CMD", false},   {"A\x1F", false},  {"A-B_C.~1$", true},
      {"\x80\xE9.CMD", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isDosPart(c.part), c.dos) << ::testing::PrintToString(std::string(c.part));
  // Every part of an accepted name obeys them.
  for (std::string_view name : {"test.cmd", "sub/abcdefghijkl", "a.cmdx", "C:\\DL\\X.cmd"}) {
    NormalisedName n = normaliseName(name, "/work/dir");
    // The name must be accepted before its parts are used, as back() on an empty list is
    // undefined.
    ASSERT_EQ(n.failure, 0) << name;
    EXPECT_TRUE(isDosPart(n.parts.back().text)) << name;
  }
}

using DosNameOnDisk = test::ScratchDir;

TEST_F(DosNameOnDisk, ExistingEntriesMatchInAnyCaseNewOnesAreUpperCase) {
  std::filesystem::create_directory("sub");
  writeFile("quillzap.cfg", "x");
  writeFile("sub/Old.Cmd", "x");
  Disk& disk = test::realDisk();
  auto resolve = [&](const char* n) { return resolveName(normaliseName(n, disk.currentDirectory()), disk); };
  EXPECT_EQ(resolve("QUILLZAP.CFG").path, (dir_ / "quillzap.cfg").string());
  // The directory exists as "sub" and keeps that spelling; the file is new and so becomes upper
  // case.
  EXPECT_EQ(resolve("sub/test.cmd").path, (dir_ / "sub/TEST.CMD").string());
  EXPECT_EQ(resolve("SUB/old.cmd").path, (dir_ / "sub/Old.Cmd").string());
  // A missing last part is a new file, but a missing directory before it is a failure.
  EXPECT_EQ(resolve("nodir/x.cmd").failure, kPathNotFound);
  EXPECT_EQ(resolve("quillzap.cfg/x.cmd").failure, kPathNotFound) << "a file is no directory";
}

TEST_F(DosNameOnDisk, AnExactUpperCaseNameWinsOverOtherCases) {
  writeFile("TEST.CMD", "upper");
  writeFile("test.cmd", "lower");
  Disk& disk = test::realDisk();
  // Typed in lower case, the name still selects TEST.CMD, because the search uses the normalised
  // upper-case form.
  EXPECT_EQ(resolveName(normaliseName("test.cmd", disk.currentDirectory()), disk).path, (dir_ / "TEST.CMD").string());
}

// A name's bytes on Linux belong to the locale: code page 437 is spelled in it
// when a name meets the file system, and read back when entries are matched.
class NamesInTheLocale : public test::ScratchDir {
 protected:
  void useLocale(const char* name) {
    // Copied into a string, since a later setlocale call may overwrite the text behind the
    // returned pointer.
    old_ = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, name), nullptr) << name;
  }
  void TearDown() override {
    // The locale belongs to the whole process and would leak into later tests; old_ is empty if
    // useLocale was not called.
    if (!old_.empty()) std::setlocale(LC_CTYPE, old_.c_str());
    test::ScratchDir::TearDown();
  }
  // Gives the path below the scratch directory, or "failure" and the number, so one string
  // comparison covers both outcomes.
  std::string resolved(std::string_view typed) {
    ResolvedName r = resolveName(normaliseName(typed, dir_.string()), test::realDisk());
    return r.failure != 0 ? "failure " + std::to_string(r.failure) : r.path.substr(dir_.string().size() + 1);
  }
  std::string old_;
};

TEST_F(NamesInTheLocale, Utf8SpellsCodePage437AndMatchesExistingNames) {
  useLocale("C.UTF-8");
  EXPECT_EQ(resolved("t\x82st.cmd"), "T\xC3\xA9ST.CMD") << "t\u00e9st: only a to z are upper-cased";
  writeFile("caf\xC3\xA9.cmd", "");  // café.cmd, made by another program
  EXPECT_EQ(resolved("CAF\x82.CMD"), "caf\xC3\xA9.cmd");
  EXPECT_EQ(resolved("caf\x90.cmd"), "CAF\xC3\x89.CMD") << "\u00c9 is not \u00e9: no case folding past z";
  // A lone 0x82 is a UTF-8 continuation byte with no lead byte, so this entry cannot be read back
  // and the typed name counts as new.
  writeFile("bad\x82.cmd", "");  // not UTF-8: never matched, never an error
  EXPECT_EQ(resolved("bad\x82.cmd"), "BAD\xC3\xA9.CMD");
}

TEST_F(NamesInTheLocale, ALocaleThatCannotSpellANameRefusesIt) {
  useLocale("C");
  // The "C" locale has no spelling for byte 0x82, while a plain ASCII name still resolves.
  EXPECT_EQ(resolved("t\x82st.cmd"), "failure " + std::to_string(kBadFileName));
  EXPECT_EQ(resolved("test.cmd"), "TEST.CMD");
}

}  // namespace
}  // namespace qz
