/*
 * Drives FileSlot through its life of open, lines or items, and close, and checks both the bytes
 * left on the disk and the failure code that failureOf catches. Tests on the scratch directory use
 * the real disk, for permissions, links, locks and FIFOs. Tests on MemoryDisk read its files and
 * its log of calls, and make it fail on demand. Written lines gather in a 512-byte buffer, so many
 * results depend on whether a byte left with a full block or waited for close. Names are mostly
 * typed in lower case and looked up in upper case, the form in which a new file is made.
 */
#include "io/files/file_slot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/files/item_reader.h"
#include "memory_disk.h"
#include "test_support.h"

namespace qz {
namespace {

using test::failureOf;
using test::MemoryDisk;
using FileSlotTest = test::ScratchDir;

// A disk in memory that takes room bytes, then answers writes with err.
MemoryDisk fillingDisk(size_t room, int err = ENOSPC) {
  MemoryDisk disk;
  disk.room = room;
  disk.fullError = err;
  return disk;
}

// Counts the write calls, not the bytes. The space after "write" is part of the match, so an entry
// that merely starts with those letters is not counted.
int writesTo(const MemoryDisk& disk) {
  return static_cast<int>(std::count_if(disk.log.begin(), disk.log.end(),
                                        [](const std::string& call) { return call.starts_with("write "); }));
}

TEST_F(FileSlotTest, WritesLinesWithCrLfUnchanged) {
  FileSlot slot(test::realDisk());
  slot.openForWriting("out.txt");
  // The control byte and the CR LF inside the line must pass through as they are; only the CR LF
  // at the end is added. The empty line below leaves a bare CR LF.
  slot.writeLine("a\x1A\r\nb");
  slot.writeLine("");
  slot.close();
  EXPECT_EQ(readFile("OUT.TXT"), "a\x1A\r\nb\r\n\r\n");
}

TEST_F(FileSlotTest, LongLinesGoThroughTheBufferWhole) {
  FileSlot slot(test::realDisk());
  slot.openForWriting("wide");
  // With its CR LF the line has 5002 bytes, nine times 512 and 394 more, so a single writeLine has
  // to empty the buffer several times and leave the rest to close.
  std::string wide(5000, 'w');
  slot.writeLine(wide);
  slot.close();
  EXPECT_EQ(readFile("WIDE"), wide + "\r\n");
}

// An old file keeps its owner's bits; those of group and others go, as the
// password may be written to it.
TEST_F(FileSlotTest, NewFilesAreForTheOwnerOnlyAndOldOnesLoseGroupAndOthers) {
  FileSlot slot(test::realDisk());
  slot.openForWriting("new.cmd");
  slot.close();
  struct stat st {};
  ASSERT_EQ(stat("NEW.CMD", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0) << "opened and closed without a line: empty";
  // The old text is longer than the "new" line and its CR LF, so a byte left over from it would
  // show in the last check.
  writeFile("OLD.CMD", "old contents");
  // The mode is set by chmod because the umask could take bits away from one given when the file
  // is made.
  chmod("OLD.CMD", 0644);
  slot.openForWriting("old.cmd");
  slot.writeLine("new");
  slot.close();
  ASSERT_EQ(stat("OLD.CMD", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(readFile("OLD.CMD"), "new\r\n");
}

TEST(FileSlotDisk, FullDiskKeepsAnExactPrefixClosesThenFails) {
  // Room ends inside the second block: 512 bytes fit, then 88 more.
  MemoryDisk disk = fillingDisk(600);
  FileSlot slot(disk);
  slot.openForWriting("full.cmd");
  std::string expected;
  int failure = failureOf([&] {
    // Ten lines of 8 bytes and ninety of 9 make 890. The first 512 leave during the loop and the
    // other 378 wait for close, which finds room for 88. The lambda holds both loop and close, so
    // the failure is caught wherever it comes up.
    for (int i = 0; i < 100; ++i) {
      std::string line = "line " + std::to_string(i);
      // Added before the write, so expected also covers a line whose writing fails.
      expected += line + "\r\n";
      slot.writeLine(line);
    }
    slot.close();
  });
  EXPECT_EQ(failure, kDiskFull);
  EXPECT_EQ(slot.mode(), FileSlot::Mode::Closed);
  std::string got = disk.files["/m/FULL.CMD"];
  EXPECT_EQ(got.size(), 600u);
  EXPECT_EQ(got, expected.substr(0, 600));
}

TEST(FileSlotDisk, FullDiskAtCloseStillFails) {
  MemoryDisk disk = fillingDisk(5);
  FileSlot slot(disk);
  slot.openForWriting("x");
  // These 12 bytes stay in the buffer, so the full disk is first met by close, which still gets
  // five of them out.
  slot.writeLine("0123456789");
  EXPECT_EQ(failureOf([&] { slot.close(); }), kDiskFull);
  EXPECT_EQ(disk.files["/m/X"], "01234");
}

TEST(FileSlotDisk, FileSizeLimitIsDiskFull) {
  // The disk takes no byte and answers EFBIG, which must give the same failure as ENOSPC.
  // writeLine only fills the buffer here, so the failure belongs to close.
  MemoryDisk disk = fillingDisk(0, EFBIG);
  FileSlot slot(disk);
  slot.openForWriting("x");
  slot.writeLine("abc");
  EXPECT_EQ(failureOf([&] { slot.close(); }), kDiskFull);
}

TEST_F(FileSlotTest, ReadsItemsAcrossBufferRefills) {
  std::string data;
  // The items make 2590 bytes, more than five buffers. The first refill falls inside item65, which
  // starts at byte 510: "it" is in one buffer and "em65" in the next.
  for (int i = 0; i < 300; ++i) data += "item" + std::to_string(i) + "\r\n";
  writeFile("DATA", data);
  FileSlot slot(test::realDisk());
  slot.openForReading("data");
  for (int i = 0; i < 300; ++i) ASSERT_EQ(slot.readItem(), "item" + std::to_string(i));
  EXPECT_EQ(failureOf([&] { slot.readItem(); }), kInputPastEnd);
  slot.close();
}

// Blanks before an item are skipped a buffer at a time: the items must be the
// ones the byte-at-a-time reader finds, whatever runs cross the 512-byte refills.
TEST_F(FileSlotTest, RunsOfBlanksAcrossRefillsReadAsByteByByte) {
  // The lengths lie on either side of 8 and of 512, and reach past two and eight whole buffers
  // (1025 and 4099).
  for (size_t blanks : {0, 7, 8, 9, 504, 511, 512, 513, 1025, 4099}) {
    // What follows the blanks: a plain item, a 0x1A before an item, the end of the file, a quoted
    // item with a second run of blanks before its comma, and a NUL between blanks. The last needs
    // its length given, as a string made from the bare literal would stop at the NUL.
    std::vector<std::string> tails = {"x\r\n", "\x1A x", "", "\"q\"" + std::string(blanks, ' ') + ",y",
                                      std::string(" \0 z", 4)};
    for (const std::string& tail : tails) {
      std::string data = std::string(blanks, ' ') + tail;
      writeFile("DATA", data);
      FileSlot slot(test::realDisk());
      slot.openForReading("data");
      std::vector<std::string> got = test::readItems([&] { return slot.readItem(); }, 4);
      slot.close();
      StringSource bytes(data);
      ItemReader reference(bytes);
      EXPECT_EQ(got, test::readItems([&] { return reference.read(); }, 4))
          << blanks << " blanks, then [" << tail << "]";
    }
  }
}

// The failure depends on the state of the slot: closed, open for writing or open for reading each
// give their own code for the same wrong call.
TEST_F(FileSlotTest, WrongUseOfTheSlot) {
  FileSlot slot(test::realDisk());
  EXPECT_EQ(failureOf([&] { slot.writeLine("x"); }), kBadFileNameOrNumber);
  EXPECT_EQ(failureOf([&] { slot.readItem(); }), kBadFileNameOrNumber);
  slot.openForWriting("w");
  EXPECT_EQ(failureOf([&] { slot.openForWriting("v"); }), kFileAlreadyOpen);
  // The refused second open left the first one standing, so the slot is still open for writing.
  // Reading from it counts as reading past the end, not as a bad mode.
  EXPECT_EQ(failureOf([&] { slot.readItem(); }), kInputPastEnd);
  slot.close();
  // No line was written to this file, yet it exists and can be opened for reading.
  slot.openForReading("w");
  EXPECT_EQ(failureOf([&] { slot.writeLine("x"); }), kBadFileMode);
  slot.close();
  slot.close();  // closing twice does nothing
}

TEST_F(FileSlotTest, OpenFailures) {
  std::filesystem::create_directory("dir.d");
  writeFile("RO", "x");
  chmod("RO", 0400);
  FileSlot slot(test::realDisk());
  // A missing file and a missing directory on the way to it are told apart.
  EXPECT_EQ(failureOf([&] { slot.openForReading("missing"); }), kFileNotFound);
  EXPECT_EQ(failureOf([&] { slot.openForReading("nodir/x"); }), kPathNotFound);
  EXPECT_EQ(failureOf([&] { slot.openForWriting("nodir/x.cmd"); }), kPathNotFound);
  EXPECT_EQ(failureOf([&] { slot.openForWriting("dir.d"); }), kPathFileAccessError);
  EXPECT_EQ(failureOf([&] { slot.openForReading("dir.d"); }), kPathFileAccessError);
  // Root may write to a file whatever its mode bits say, so this check means something only for
  // other users.
  if (geteuid() != 0) {
    EXPECT_EQ(failureOf([&] { slot.openForWriting("ro"); }), kPathFileAccessError);
  }
  // Nine letters stand before the dot, one more than an 8.3 name holds, so the name itself is
  // refused.
  EXPECT_EQ(failureOf([&] { slot.openForWriting("abcdefghi.cmd"); }), kBadFileName);
  // No failed open leaves the slot half open, which is also why one slot can serve for all these
  // attempts.
  EXPECT_EQ(slot.mode(), FileSlot::Mode::Closed);
}

TEST_F(FileSlotTest, ASecondWriterOfTheSameFileIsRefused) {
  FileSlot first(test::realDisk());
  FileSlot second(test::realDisk());
  first.openForWriting("busy.cmd");
  first.writeLine("mine");
  // Both slots are in one process, so a lock that only kept processes apart would let the second
  // one in. At this point "mine" is still in the first slot's buffer, and the refusal must not
  // disturb it.
  EXPECT_EQ(failureOf([&] { second.openForWriting("busy.cmd"); }), kPermissionDenied);
  first.close();
  EXPECT_EQ(readFile("BUSY.CMD"), "mine\r\n");
}

TEST(FileSlotDisk, BytesReachTheDiskInBlocksOf512AndAtClose) {
  MemoryDisk disk;
  FileSlot slot(disk);
  slot.openForWriting("blocks.cmd");
  std::string line(98, 'x');  // 100 bytes with CR LF
  for (int i = 0; i < 5; ++i) slot.writeLine(line);
  EXPECT_EQ(disk.files["/m/BLOCKS.CMD"].size(), 0u) << "500 bytes wait in the buffer";
  EXPECT_EQ(writesTo(disk), 0);
  // The sixth line brings the total to 600 bytes: 512 go out as one block and 88 stay for close.
  slot.writeLine(line);
  EXPECT_EQ(disk.files["/m/BLOCKS.CMD"].size(), 512u) << "one full block, no more";
  EXPECT_EQ(writesTo(disk), 1);
  slot.close();
  EXPECT_EQ(disk.files["/m/BLOCKS.CMD"].size(), 600u) << "the rest at close";
  EXPECT_EQ(writesTo(disk), 2);
}

TEST_F(FileSlotTest, OnlyRegularFilesAndNeverAWaitOnAFifo) {
  // The FIFOs belong to the user and have mode 0600, so permissions cannot be what refuses them.
  ASSERT_EQ(mkfifo("QUILLZAP.CFG", 0600), 0);
  ASSERT_EQ(mkfifo("QZ.XXX", 0600), 0);
  FileSlot slot(test::realDisk());
  // Each would wait in open(2) for ever if it waited for the other end.
  EXPECT_EQ(failureOf([&] { slot.openForReading("QUILLZAP.CFG"); }), kPathFileAccessError);
  EXPECT_EQ(failureOf([&] { slot.openForWriting("QZ.xxx"); }), kPathFileAccessError);
  // The link is the user's own and its target can be written by everyone, so the refusal must come
  // from the target being a device.
  std::filesystem::create_symlink("/dev/null", "DEV.CMD");
  EXPECT_EQ(failureOf([&] { slot.openForWriting("dev.cmd"); }), kPathFileAccessError);
  EXPECT_EQ(slot.mode(), FileSlot::Mode::Closed);
}

TEST_F(FileSlotTest, OnlyTheUsersOwnLinksAreFollowedWhenWriting) {
  writeFile("target", "theirs\r\n");
  std::filesystem::create_symlink("target", "MINE.CMD");
  FileSlot slot(test::realDisk());
  slot.openForWriting("mine.cmd");
  slot.writeLine("ours");
  slot.close();
  EXPECT_EQ(readFile("target"), "ours\r\n") << "a link of the user's own is followed";

  // The rest is skipped for ordinary users, who have covered only the link that is followed.
  if (geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
  writeFile("victim", "theirs\r\n");
  std::filesystem::create_symlink("victim", "TEST.CMD");
  std::filesystem::create_symlink("nowhere", "QZ.XXX");
  // lchown changes the owner of the link itself, where chown would follow it to the target. The
  // victim file stays the user's own, so only the link's owner can cause the refusal.
  ASSERT_EQ(lchown("TEST.CMD", 65534, 65534), 0);
  ASSERT_EQ(lchown("QZ.XXX", 65534, 65534), 0);
  EXPECT_EQ(failureOf([&] { slot.openForWriting("test.cmd"); }), kPathFileAccessError);
  EXPECT_EQ(failureOf([&] { slot.openForWriting("QZ.xxx"); }), kPathFileAccessError);
  EXPECT_EQ(readFile("victim"), "theirs\r\n");
  EXPECT_FALSE(exists("nowhere")) << "a planted dangling link gets no target";
}

TEST_F(FileSlotTest, OldContentsStayUntilTheFirstWriteToDisk) {
  std::string old(2000, 'o');
  writeFile("OLD.CMD", old);
  FileSlot slot(test::realDisk());
  slot.openForWriting("old.cmd");
  slot.writeLine("new");
  EXPECT_EQ(readFile("OLD.CMD"), old) << "nothing new is on disk yet";
  // With the 5 bytes waiting this makes 607, so one block of 512 leaves and 95 bytes remain. The
  // size checked below would still be 2000 if the file were written over without being cut.
  slot.writeLine(std::string(600, 'n'));
  EXPECT_EQ(readFile("OLD.CMD").substr(0, 5), "new\r\n") << "cut at the first block written";
  EXPECT_EQ(readFile("OLD.CMD").size(), FileSlot::kBufferSize);
  slot.close();
  EXPECT_EQ(readFile("OLD.CMD"), "new\r\n" + std::string(600, 'n') + "\r\n");

  writeFile("EMPTY.CMD", old);
  // With no line written there is no first block to set off the cut, so close has to make it.
  slot.openForWriting("empty.cmd");
  slot.close();
  EXPECT_EQ(readFile("EMPTY.CMD"), "") << "a file that receives nothing ends up empty";
}

// The real disk of the test's scratch directory, counting the cuts it is asked for.
class CountingCuts final : public Disk {
 public:
  int cuts = 0;
  int openRead(const std::string& p) override { return real().openRead(p); }
  int openWrite(const std::string& p, bool& created) override { return real().openWrite(p, created); }
  OpenFile openProgram(const std::string& p) override { return real().openProgram(p); }
  int truncate(int fd) override {
    // Counted before the call is passed on, so a cut that fails counts too.
    ++cuts;
    return real().truncate(fd);
  }
  ssize_t read(int fd, char* b, size_t n) override { return real().read(fd, b, n); }
  ssize_t write(int fd, const char* b, size_t n) override { return real().write(fd, b, n); }
  int close(int fd) override { return real().close(fd); }
  int replaceFile(const std::string& p, std::string_view bytes) override { return real().replaceFile(p, bytes); }
  Replaceable mayReplace(const std::string& p) override { return real().mayReplace(p); }
  int followOwnLinks(const std::string& p, std::string& t) override { return real().followOwnLinks(p, t); }
  std::string currentDirectory() override { return real().currentDirectory(); }
  int list(const std::string& d, std::vector<std::string>& n) override { return real().list(d, n); }
  bool exists(const std::string& p) override { return real().exists(p); }

 private:
  static Disk& real() { return test::realDisk(); }
};

// Only a file that was there is cut; a file made by the open has nothing to
// cut, and every old byte of a file written over is gone, none left past the
// new end, whether the new bytes are fewer, more or none.
struct CutCase {
  const char* what;
  const char* before;  // nullptr: no such file
  size_t lines;        // 100-byte lines written
  int cuts;
};
// "OLD" is a marker that oldBytes turns into 3000 bytes, while "" means a file that exists and is
// empty. That one is cut as well: what counts is that the file was there, not its size. Twelve
// lines make 1200 bytes, two full blocks and 176 at close.
const CutCase kCutCases[] = {
    {"a new file with a line", nullptr, 1, 0},
    {"a new file over several blocks", nullptr, 12, 0},
    {"a new file that receives nothing", nullptr, 0, 0},
    {"an old longer file, one line", "OLD", 1, 1},
    {"an old longer file, several blocks", "OLD", 12, 1},
    {"an old file that receives nothing", "OLD", 0, 1},
    {"an old empty file", "", 3, 1},
};

// Each line has its own letter, so a block lost, doubled or out of order changes the result.
// writeThroughSlot must use the same letters.
std::string linesOf(size_t count) {
  std::string all;
  for (size_t i = 0; i < count; ++i) all += std::string(98, static_cast<char>('a' + i)) + "\r\n";
  return all;
}

// before must not be null; callers test for that first, since null means that no file is to be
// made.
std::string oldBytes(const char* before) { return std::string(before) == "OLD" ? std::string(3000, 'o') : before; }

void writeThroughSlot(Disk& disk, size_t lines) {
  FileSlot slot(disk);
  slot.openForWriting("cut.cmd");
  for (size_t i = 0; i < lines; ++i) slot.writeLine(std::string(98, static_cast<char>('a' + i)));
  slot.close();
}

TEST(FileSlotDisk, OnlyAFileThatWasThereIsCut) {
  for (const CutCase& c : kCutCases) {
    MemoryDisk disk;
    if (c.before != nullptr) disk.files["/m/CUT.CMD"] = oldBytes(c.before);
    writeThroughSlot(disk, c.lines);
    ASSERT_EQ(disk.files.count("/m/CUT.CMD"), 1u) << c.what;
    EXPECT_EQ(disk.files.at("/m/CUT.CMD"), linesOf(c.lines)) << c.what;
    EXPECT_EQ(std::count(disk.log.begin(), disk.log.end(), "truncate /m/CUT.CMD"), c.cuts) << c.what;
    if (c.cuts != 0) {
      auto cut = std::find(disk.log.begin(), disk.log.end(), "truncate /m/CUT.CMD");
      auto firstWrite = std::find_if(disk.log.begin(), disk.log.end(),
                                     [](const std::string& call) { return call.starts_with("write "); });
      // When no line is written firstWrite is end(), which still comes after the cut that was
      // found.
      EXPECT_LT(cut, firstWrite) << c.what << ": cut before anything new is written";
    }
  }
}

TEST_F(FileSlotTest, OnlyARealFileThatWasThereIsCut) {
  for (const CutCase& c : kCutCases) {
    // The file left by the case before must go, or a case that needs a new file would find an old
    // one.
    std::filesystem::remove("CUT.CMD");
    if (c.before != nullptr) writeFile("CUT.CMD", oldBytes(c.before));
    CountingCuts disk;
    writeThroughSlot(disk, c.lines);
    ASSERT_TRUE(exists("CUT.CMD")) << c.what;
    EXPECT_EQ(readFile("CUT.CMD"), linesOf(c.lines)) << c.what;
    EXPECT_EQ(disk.cuts, c.cuts) << c.what;
  }
}

// Run in the root directory: each spelling of a name there is one file in /,
// never "//NAME" nor a name left without its directory.
TEST(FileSlotDisk, AFileInTheRootDirectory) {
  for (const char* name : {"test.cmd", "TEST.CMD", "/test.cmd", "\\test.cmd", "..\\test.cmd", "C:\\TEST.CMD",
                           "./test.cmd", "c:test.cmd"}) {
    // A fresh disk for each spelling, so that a count of one file shows no second entry was made
    // under another form of the name.
    MemoryDisk disk("/");
    FileSlot slot(disk);
    slot.openForWriting(name);
    EXPECT_EQ(slot.path(), "/TEST.CMD") << name;
    slot.writeLine("line");
    slot.close();
    EXPECT_EQ(disk.files.size(), 1u) << name;
    EXPECT_EQ(disk.files["/TEST.CMD"], "line\r\n") << name;
  }
  MemoryDisk disk("/");
  disk.files["/QUILLZAP.CFG"] = "U\r\nP\r\nD\r\nC\r\nR\r\n";
  FileSlot slot(disk);
  slot.openForReading("QUILLZAP.CFG");
  EXPECT_EQ(slot.path(), "/QUILLZAP.CFG");
  slot.close();
}

TEST(FileSlotDisk, AWorkingDirectoryWithoutANameIsPathNotFound) {
  // A disk whose working directory was deleted, or lies too deep to be named.
  MemoryDisk disk("");
  FileSlot slot(disk);
  EXPECT_EQ(failureOf([&] { slot.openForReading("QUILLZAP.CFG"); }), kPathNotFound);
  EXPECT_EQ(failureOf([&] { slot.openForWriting("QZ.xxx"); }), kPathNotFound);
  // An empty directory joined with the name would give "/QZ.XXX", so the refusal must not leave a
  // file in the root.
  EXPECT_EQ(disk.files.count("/QZ.XXX"), 0u);
}

// Errors reported by the disk while writing, in memory: the failure each one
// gives, and what of the lines is on the disk then.
TEST(FileSlotDisk, ErrorsWhileWritingAndClosing) {
  using Op = test::MemoryDisk::Op;
  struct Case {
    const char* what;
    Op op;
    int err;
    // How many calls of op succeed before one fails: with 1, the 512-byte block is written and the
    // last 88 bytes are refused.
    int after;
    int failure;
    size_t onDisk;          // bytes of the 600 written
    bool wasThere = false;  // T.CMD held bytes before
  } cases[] = {
      {"close reports an I/O error", Op::Close, EIO, 0, kDeviceIoError, 600},
      {"close finds the quota full", Op::Close, EDQUOT, 0, kDiskFull, 600},
      {"the first block cannot be written", Op::Write, ENOSPC, 0, kDiskFull, 0},
      {"the last piece cannot be written", Op::Write, EIO, 1, kDeviceIoError, 512},
      {"an old file's contents cannot be cut: they stay, nothing new joins them", Op::Truncate, EROFS, 0,
       kPermissionDenied, 3, true},
  };
  for (const auto& c : cases) {
    test::MemoryDisk disk;
    if (c.wasThere) disk.files["/m/T.CMD"] = "old";
    // Set before the slot opens, so the lambda below must cover open, write and close: the failure
    // may come from any step after this.
    disk.failOn(c.op, c.err, c.after);
    FileSlot slot(disk);
    int failure = failureOf([&] {
      slot.openForWriting("t.cmd");
      slot.writeLine(std::string(598, 'x'));
      slot.close();
    });
    EXPECT_EQ(failure, c.failure) << c.what;
    EXPECT_EQ(disk.files["/m/T.CMD"].size(), c.onDisk) << c.what;
    EXPECT_EQ(slot.mode(), FileSlot::Mode::Closed) << c.what;
    // The descriptor must be given back after each of these errors, even when close itself reports
    // one.
    EXPECT_EQ(disk.openCount(), 0) << c.what;
  }
}

}  // namespace
}  // namespace qz
