// Names at the edges of the rules: what only looks like a drive, the last byte
// of an existing name, the longest chain of links that is still followed, and
// the longest target a link can hold.
#include <gtest/gtest.h>
#include <limits.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "io/failure.h"
#include "io/files/dos_name.h"
#include "io/files/file_slot.h"
#include "io/files/path_walk.h"
#include "memory_disk.h"
#include "test_support.h"

namespace qz {
namespace {

// Only a letter before the colon names a drive; any other byte there makes the
// colon a byte no name may hold.
TEST(NameEdges, OnlyALetterBeforeAColonIsADrive) {
  struct Case {
    const char* name;
    int failure;
  } cases[] = {
      {"_:X", kBadFileName},       {"@:X", kBadFileName},       {"[:X", kBadFileName},
      {"1:X", kBadFileName},       {"`:X", kBadFileName},       {"{:X", kBadFileName},
      {"A:X", kDeviceUnavailable}, {"z:X", kDeviceUnavailable}, {"c:X", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(normaliseName(c.name, "/m").failure, c.failure) << c.name;
}

// A name may be 129 bytes long as given, not one more.
TEST(NameEdges, ANameOf129BytesIsTakenOneOf130IsNot) {
  std::string name(120, 'a');
  for (size_t i = 8; i < name.size(); i += 9) name[i] = '/';
  name += "/b.cmd";
  ASSERT_EQ(name.size(), 126u);
  EXPECT_EQ(normaliseName(name + "/cc", "/m").failure, 0) << "129 bytes";
  EXPECT_EQ(normaliseName(name + "/ccc", "/m").failure, kBadFileName) << "130 bytes";
}

// An existing entry is matched whatever the ASCII case typed, up to its last
// byte, a to z and nothing else folded: a letter past z must match exactly.
TEST(NameEdges, ExistingNamesMatchInAnyAsciiCaseToTheirLastByte) {
  std::string old = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  struct Case {
    const char* entry;  // as it stands on the disk (UTF-8)
    const char* typed;  // code page 437
    const char* path;
  } cases[] = {
      {"caf\xC3\xA9", "CAF\x82", "/m/caf\xC3\xA9"},  // café, typed CAFé
      {"Caf\xC3\xA9", "cAF\x82", "/m/Caf\xC3\xA9"},  // the entry's own case is kept
      {"caf\xC3\xA9", "caf\x90", "/m/CAF\xC3\x89"},  // É is not é: a new name
      {"jazz.cmd", "JAZZ.CMD", "/m/jazz.cmd"},       // z, the last letter folded
      {"ZIZZ.CMD", "zizz.cmd", "/m/ZIZZ.CMD"},
      {"aaa.cmd", "AAA.cmd", "/m/aaa.cmd"},                        // a, the first
      {"abc`", "ABC@", "/m/ABC@"},                                 // ` and @ are not one letter
      {"\xC3\xA9t\xC3\xA9", "\x82T\x82", "/m/\xC3\xA9t\xC3\xA9"},  // été
  };
  for (const auto& c : cases) {
    test::MemoryDisk disk;
    disk.files[std::string("/m/") + c.entry] = "x";
    ResolvedName r = resolveHere(c.typed, disk);
    EXPECT_EQ(r.failure, 0) << c.entry;
    EXPECT_EQ(r.path, c.path) << c.entry << " typed as " << c.typed;
  }
  std::setlocale(LC_CTYPE, old.c_str());
}

// Eight links in a row are followed, a ninth is refused, for writing and for
// reading alike.
class LinkChain : public test::ScratchDir {
 protected:
  // L1 -> L2 -> ... -> Ln -> TARGET.CMD
  void chain(int links) {
    auto link = [](int i) { return std::string(1, 'L').append(std::to_string(i)); };
    for (int i = 1; i <= links; ++i) {
      std::filesystem::remove(link(i));
      std::filesystem::create_symlink(i == links ? std::string("TARGET.CMD") : link(i + 1), link(i));
    }
  }
};

TEST_F(LinkChain, EightLinksAreFollowedANinthIsRefused) {
  for (int links : {8, 9}) {
    writeFile("TARGET.CMD", "old\r\n");
    chain(links);
    FileSlot slot(test::realDisk());
    int writing = test::failureOf([&] {
      slot.openForWriting("l1");
      slot.writeLine("new");
      slot.close();
    });
    int reading = test::failureOf([&] { slot.openForReading("l1"); });
    slot.closeQuietly();
    if (links == 8) {
      EXPECT_EQ(writing, 0);
      EXPECT_EQ(readFile("TARGET.CMD"), "new\r\n");
      EXPECT_EQ(reading, 0);
    } else {
      EXPECT_EQ(writing, kPathFileAccessError);
      EXPECT_EQ(readFile("TARGET.CMD"), "old\r\n");
      EXPECT_EQ(reading, kPathFileAccessError);
    }
  }
}

// A link may hold a target one byte short of PATH_MAX; the walk goes where all
// of it leads, its last byte too.
TEST_F(LinkChain, TheLongestTargetALinkHoldsIsReadWhole) {
  std::string target;
  while (target.size() + 2 + 5 <= PATH_MAX - 1) target += "./";
  target += "ab.cm";
  ASSERT_EQ(target.size(), static_cast<size_t>(PATH_MAX - 1));
  std::filesystem::create_symlink(target, dir_ / "LONG");
  Leaf leaf;
  ASSERT_EQ(walkToLeaf((dir_ / "LONG").string(), WalkRules{}, leaf), 0);
  EXPECT_EQ(leaf.name, target.substr(target.rfind('/') + 1));
}

}  // namespace
}  // namespace qz
