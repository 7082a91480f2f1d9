/*
 * Holds the configuration writer to the program's own item reader, then follows the finished file
 * to the disk. The encoding tests pass values through encodeItem and read the resulting line back
 * with ItemReader, so writer and reader have to agree byte for byte. The file tests run
 * writeConfiguration on the real disk for contents and modes, and on MemoryDisk for the order of
 * steps and for failures along the way. A failure must return a reason, leave the old file's bytes
 * alone and leave no temporary file behind.
 */
#include "control/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "io/failure.h"
#include "io/files/item_reader.h"
#include "memory_disk.h"
#include "test_support.h"

namespace qz {
namespace {

// What the main program reads from a file holding this line, or nullopt when
// the read fails or does not take the whole line.
std::optional<std::string> readBack(const std::string& line) {
  // NEXT is a sentinel. A bare 76543,210 would be read as 76543, and the second read would then
  // give 210 in place of NEXT, so a value that is split, or that swallows the following line,
  // counts as not carried.
  std::string file = line + "\r\nNEXT\r\n";
  StringSource src(file);
  ItemReader reader(src);
  try {
    std::string item = reader.read();
    if (reader.read() != "NEXT") return std::nullopt;
    return item;
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// Every string of up to four bytes over an alphabet that holds each byte the
// item rule treats specially, and some that it does not.
std::vector<std::string> allValues() {
  // The length 11 is given because the last character is NUL; without it the constructor would
  // stop there and leave NUL out.
  const std::string alphabet("a ,\"\t\x82\xFF\x1A\r\n\0", 11);
  std::vector<std::string> values{""};
  // Each round extends only the values of the round before, those in [from, to). With 11
  // characters that gives 1 + 11 + 121 + 1331 + 14641 = 16105 values.
  for (size_t from = 0, len = 1; len <= 4; ++len) {
    size_t to = values.size();
    for (size_t i = from; i < to; ++i) {
      for (char c : alphabet) values.push_back(values[i] + c);
    }
    from = to;
  }
  return values;
}

TEST(ConfigWriter, EveryAcceptedValueReadsBackAndEveryRefusedOneCannot) {
  size_t accepted = 0, refused = 0;
  for (const std::string& v : allValues()) {
    EncodedItem e = encodeItem(v);
    if (e.line) {
      ++accepted;
      ASSERT_EQ(readBack(*e.line), v) << "[" << v << "] written as [" << *e.line << "]";
      // The bare form has priority: quotes are accepted only where the bare line would not read
      // back.
      if (readBack(v) == v) {
        ASSERT_EQ(*e.line, v) << "bare would do for [" << v << "]";
      }
    } else {
      ++refused;
      ASSERT_FALSE(e.refusal.empty());
      // A refusal has to be earned: neither of the two forms the writer could use may carry the
      // value.
      EXPECT_NE(readBack(v), v) << "bare form would carry [" << v << "]";
      EXPECT_NE(readBack("\"" + v + "\""), v) << "quoted form would carry [" << v << "]";
    }
  }
  // Guards against an encoder that accepts or refuses nearly everything, which would leave one
  // branch above almost untested.
  EXPECT_GT(accepted, 1000u);
  EXPECT_GT(refused, 1000u);
}

TEST(ConfigWriter, BareWhenThatReadsBackQuotedOtherwise) {
  EXPECT_EQ(encodeItem("JOE").line, "JOE");
  // An empty value is accepted as an empty line, which is not the same as the nullopt of a
  // refusal.
  EXPECT_EQ(encodeItem("").line, "");
  EXPECT_EQ(encodeItem("say \"hi").line, "say \"hi");
  EXPECT_EQ(encodeItem("76543,210").line, "\"76543,210\"");
  EXPECT_EQ(encodeItem(" lead").line, "\" lead\"");
  EXPECT_EQ(encodeItem("trail ").line, "\"trail \"");
  EXPECT_EQ(encodeItem("\"start").line, std::nullopt);
  EXPECT_NE(encodeItem("a,\"b").refusal.find("double quote"), std::string::npos);
}

// The reason shown when a value cannot be stored, byte for byte.
TEST(ConfigWriter, EachRefusalNamesWhatTheValueHolds) {
  struct Case {
    std::string value;
    const char* refusal;
  } cases[] = {
      {std::string("a\0b", 3), "a NUL byte (0x00)"},
      {"a\x1A"
       "b",
       "Ctrl-Z (0x1A), which ends the file"},
      {"\"start", "a double quote (\") at the start"},
      {"a,\"b", "a double quote (\") together with a comma (,)"},
      {"a\"\r\nb", "a double quote (\") together with a line break"},
      {"a\"\nb", "a double quote (\") together with a line break"},
      {" a\"b", "a double quote (\") together with a blank at the start"},
      {"\ta\"b", "a double quote (\") together with a tab at the start"},
      {"a\"b ", "a double quote (\") together with a blank at the end"},
  };
  for (const auto& c : cases) {
    EncodedItem e = encodeItem(c.value);
    EXPECT_EQ(e.line, std::nullopt) << c.refusal;
    EXPECT_EQ(e.refusal, c.refusal);
  }
}

using ConfigFile = test::ScratchDir;

TEST_F(ConfigFile, WrittenWholeForTheOwnerOnly) {
  std::string path = (dir_ / "QUILLZAP.CFG").string();
  ASSERT_EQ(writeConfiguration(test::realDisk(), path, {"76543,210", "pw", "555", "CD \\", " C:\\X "}), "");
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "\"76543,210\"\r\npw\r\n555\r\nCD \\\r\n\" C:\\X \"\r\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ConfigFile, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
  writeFile("QUILLZAP.CFG", "old\r\n");
  std::string path = (dir_ / "QUILLZAP.CFG").string();
  // This call fails on a value that cannot be encoded. The one below has good values and fails
  // only at the rename, when a temporary file already exists.
  EXPECT_NE(writeConfiguration(test::realDisk(), path, {"a", "\"x,", "c", "d", "e"}), "");
  std::filesystem::create_directory(dir_ / "QUILLZAP.DIR");
  EXPECT_NE(writeConfiguration(test::realDisk(), (dir_ / "QUILLZAP.DIR").string(), {"a", "b", "c", "d", "e"}), "")
      << "renaming over a directory fails";
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "old\r\n");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
}

TEST(ConfigWriterSteps, AFullDiskLeavesTheOldFileAndNoLeftovers) {
  for (int err : {ENOSPC, EIO}) {
    test::MemoryDisk disk;
    disk.files["/m/QUILLZAP.CFG"] = "old\r\n";
    // Five one-letter items with CR LF need 15 bytes, so the write runs out of room part way.
    disk.room = 10;
    disk.fullError = err;
    std::string why = writeConfiguration(disk, "/m/QUILLZAP.CFG", {"a", "b", "c", "d", "e"});
    EXPECT_EQ(why, std::strerror(err));
    EXPECT_EQ(disk.files["/m/QUILLZAP.CFG"], "old\r\n");
    size_t entries = disk.files.size();
    EXPECT_EQ(entries, 1u) << "the partly written file is gone";
  }
}

// Each road of the writer, in memory: what reached the disk, in which order,
// and what is left when one step fails.
TEST(ConfigWriterSteps, SyncedBeforeTheRenameAndNothingLeftWhenAStepFails) {
  using Op = test::MemoryDisk::Op;
  const std::string path = "/m/QUILLZAP.CFG";
  // The temporary file lies beside its target, since a rename works only within one file system.
  const std::string temp = "/m/.QUILLZAP.CFG." + std::to_string(::getpid()) + ".0";
  {
    test::MemoryDisk disk;
    ASSERT_EQ(writeConfiguration(disk, path, {"a", "b", "c", "d", "e"}), "");
    // The sync must come before the rename, or a crash could leave the real name on contents that
    // never reached the disk.
    EXPECT_EQ(disk.log, (std::vector<std::string>{"createNew " + temp, "write " + temp + " 15", "sync " + temp,
                                                  "close " + temp, "rename " + temp + " " + path}));
    EXPECT_EQ(disk.files[path], "a\r\nb\r\nc\r\nd\r\ne\r\n");
  }
  for (Op op : {Op::Write, Op::Sync, Op::Close, Op::Rename}) {
    test::MemoryDisk disk;
    disk.files[path] = "old\r\n";
    disk.failOn(op, EIO);
    EXPECT_EQ(writeConfiguration(disk, path, {"a", "b", "c", "d", "e"}), std::strerror(EIO));
    EXPECT_EQ(disk.files, (std::map<std::string, std::string>{{path, "old\r\n"}})) << disk.log.back();
    // No descriptor may stay open, even when the failing step is the close itself.
    EXPECT_EQ(disk.openCount(), 0);
  }
}

// A disk that takes no byte and names no error is a full one: the message says so.
TEST(ConfigWriterSteps, AWriteThatTakesNothingIsAFullDisk) {
  // Zero bytes taken sets no error, so the writer has to supply ENOSPC itself; merely trying again
  // would never end.
  struct TakesNothing final : public test::MemoryDisk {
    ssize_t write(int, const char*, size_t) override { return 0; }
  } disk;
  const std::string path = "/m/QUILLZAP.CFG";
  disk.files[path] = "old\r\n";
  EXPECT_EQ(writeConfiguration(disk, path, {"a", "b", "c", "d", "e"}), std::strerror(ENOSPC));
  EXPECT_EQ(disk.files, (std::map<std::string, std::string>{{path, "old\r\n"}}));
  EXPECT_EQ(disk.openCount(), 0);
}

}  // namespace
}  // namespace qz
