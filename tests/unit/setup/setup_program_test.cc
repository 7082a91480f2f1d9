/*
 * Runs the whole setup dialogue without a terminal: replies are queued as keys, runSetup consumes
 * them, and the tests then look at its return value, the screen text and the bytes of the
 * configuration file. Replies must be queued before run(), because input that runs out counts as
 * ended. Tests of the dialogue and the file format use a disk in memory; those about links,
 * owners, modes and directories use a real scratch directory. Both kinds share the screen, the
 * keys and the helpers of one base class.
 */
#include "setup/setup_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "memory_disk.h"
#include "test_support.h"

namespace qz::setup {
namespace {

using test::enter;
using test::rowText;
using test::ScriptedKeys;

// The setup program with scripted keys, on the disk that the fixture chooses.
class SetupRun {
 protected:
  // Queues the text and then Enter, so answer("a") is two keys; the checks that remaining() is 2
  // rest on this.
  void answer(std::string_view text) { keys_.type(text).press(enter()); }
  // Rows are joined as they stand, so a text that wraps onto the next row is found.
  bool screenHas(std::string_view text) {
    std::string all;
    for (int r = 1; r <= Screen::kRows; ++r) all += screen_.row(r);
    return all.find(text) != std::string::npos;
  }
  Screen screen_;
  ScriptedKeys keys_;
};

// In memory: the configuration file is the memory disk's.
class Setup : public ::testing::Test, public SetupRun {
 protected:
  int run() { return runSetup(screen_, keys_, disk_); }
  // Goes straight into the map, so it is neither logged nor open to an injected failure. The
  // prefix /m is the memory disk's default current directory, where the program looks for its
  // file.
  void writeFile(const std::string& name, const std::string& bytes) { disk_.files["/m/" + name] = bytes; }
  // A missing file reads as empty, the same as an empty one; exists() tells them apart. Looking it
  // up with find, not [], keeps a check from creating the file.
  std::string readFile(const std::string& name) {
    auto file = disk_.files.find("/m/" + name);
    return file == disk_.files.end() ? "" : file->second;
  }
  bool exists(const std::string& name) { return disk_.exists("/m/" + name); }
  test::MemoryDisk disk_;
};

// On the real disk, in a scratch directory: links, owners, modes and
// directories are the file system's.
class SetupOnDisk : public test::ScratchDir, public SetupRun {
 protected:
  // The program works in the process's current directory, so a test that places the file deeper
  // changes there before calling this.
  int run() { return runSetup(screen_, keys_, test::realDisk()); }
};

// Shows when a value is quoted in the file: a comma or a space at either end brings quotes, while
// the inner space of "pa ss" and the backslash of "CD \" do not. The password shows as one star
// for each of its five characters.
TEST_F(Setup, FiveQuestionsInFileOrder) {
  for (auto a : {"76543,210", "pa ss", "555-1234", "CD \\", " C:\\TELVANE "}) answer(a);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "\"76543,210\"\r\npa ss\r\n555-1234\r\nCD \\\r\n\" C:\\TELVANE \"\r\n");
  EXPECT_EQ(rowText(screen_, 4), "User ID (no quotes needed): 76543,210");
  EXPECT_EQ(rowText(screen_, 5), "Password: *****");
  EXPECT_EQ(rowText(screen_, 7), "Closing command (no quotes needed): CD \\");
  EXPECT_FALSE(screenHas("pa ss"));
}

// The existing file is found under its lower-case name and rewritten under it. Only the third
// reply has text, so only 555 becomes 777, and the old password never reaches the screen.
TEST_F(Setup, EmptyRepliesKeepCurrentValuesAndTheFileKeepsItsName) {
  writeFile("quillzap.cfg", "old id\r\nsecret\r\n555\r\nexit\r\nC:\\\r\n");
  for (auto a : {"", "", "777", "", ""}) answer(a);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(readFile("quillzap.cfg"), "old id\r\nsecret\r\n777\r\nexit\r\nC:\\\r\n");
  EXPECT_FALSE(exists("QUILLZAP.CFG"));
  EXPECT_EQ(rowText(screen_, 4), "User ID [old id] (Enter keeps a value, \"\" empties it):");
  EXPECT_EQ(rowText(screen_, 5), "Password [Enter keeps the current one]:");
  EXPECT_FALSE(screenHas("secret"));
  EXPECT_TRUE(screenHas("quillzap.cfg written."));
}

// Values are told apart by their line, so an emptied one leaves a blank line: here the first and
// the fourth, with the other three kept by a plain Enter.
TEST_F(Setup, TwoQuotesEmptyAValue) {
  writeFile("QUILLZAP.CFG", "id\r\npw\r\n555\r\nexit\r\nC:\\\r\n");
  for (auto a : {"\"\"", "", "", "\"\"", ""}) answer(a);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "\r\npw\r\n555\r\n\r\nC:\\\r\n");
}

// Two of five replies arrive. Both were accepted, yet neither may reach the file, as nothing is
// written until all five are in.
TEST_F(Setup, InputThatEndsEarlyWritesNothing) {
  writeFile("QUILLZAP.CFG", "keep\r\nme\r\nas\r\nI\r\nam\r\n");
  answer("new");
  answer("pw");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "keep\r\nme\r\nas\r\nI\r\nam\r\n");
  EXPECT_TRUE(screenHas("Input ended before all five settings were given; QUILLZAP.CFG is unchanged."));
}

TEST_F(Setup, KeysThatCannotBeReadWriteNothingAndSaySo) {
  writeFile("QUILLZAP.CFG", "keep\r\nme\r\nas\r\nI\r\nam\r\n");
  struct Failing final : KeySource {
    // The error number carried here is what the message spells out; the test above, where the keys
    // simply run out, expects a different message.
    Key wait() override { throw InputEnded{EIO}; }
    void discardPending() override {}
    void pause(int) override {}
    bool interactive() const override { return false; }
  } keys;
  EXPECT_EQ(runSetup(screen_, keys, disk_), 1);
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "keep\r\nme\r\nas\r\nI\r\nam\r\n");
  EXPECT_TRUE(screenHas("The keys could not be read (Input/output error); QUILLZAP.CFG is unchanged."));
}

TEST_F(SetupOnDisk, ALinkOfTheUsersOwnIsWrittenThrough) {
  std::filesystem::create_directory(dir_ / "real");
  writeFile("real/settings", "old\r\n");
  std::filesystem::create_symlink("real/settings", dir_ / "QUILLZAP.CFG");
  for (auto a : {"a", "b", "c", "d", "e"}) answer(a);
  EXPECT_EQ(run(), 0);
  // Renaming a new file over the link itself would turn it into a regular file and leave
  // real/settings with its old contents.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "QUILLZAP.CFG"));
  EXPECT_EQ(readFile("real/settings"), "a\r\nb\r\nc\r\nd\r\ne\r\n");
  EXPECT_TRUE(screenHas("QUILLZAP.CFG written (through its link, to"));
}

// A link of the user's own that climbs out of the directory first, as a
// settings file kept beside the program's directory would be reached.
TEST_F(SetupOnDisk, ALinkOfTheUsersOwnUpAndAcrossIsWrittenThrough) {
  std::filesystem::create_directories(dir_ / "cfg");
  std::filesystem::create_directories(dir_ / "work");
  writeFile("cfg/settings", "old\r\n");
  std::filesystem::create_symlink("../cfg/settings", dir_ / "work/QUILLZAP.CFG");
  // The link's target is relative and counts from the directory holding the link, so the program
  // has to start in work to meet it as QUILLZAP.CFG.
  std::filesystem::current_path(dir_ / "work");
  for (auto a : {"a", "b", "c", "d", "e"}) answer(a);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "work/QUILLZAP.CFG"));
  EXPECT_EQ(readFile("cfg/settings"), "a\r\nb\r\nc\r\nd\r\ne\r\n");
  EXPECT_FALSE(exists("work/settings")) << "written where the link points, not beside it";
  // The message gives the resolved path, so the expected text is resolved too, in case the scratch
  // directory is itself reached through a link.
  std::string real = std::filesystem::canonical(dir_ / "cfg/settings").string();
  EXPECT_TRUE(screenHas("QUILLZAP.CFG written (through its link, to " + real + ").")) << "the link's real target";
}

TEST_F(SetupOnDisk, ALinkOfAnotherUserIsRefusedBeforeAnyQuestion) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
  writeFile("victim", "theirs\r\n");
  std::filesystem::create_symlink("victim", dir_ / "QUILLZAP.CFG");
  // lchown changes the link itself; chown would follow it and give away victim instead.
  ASSERT_EQ(lchown((dir_ / "QUILLZAP.CFG").c_str(), 65534, 65534), 0);
  answer("a");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(readFile("victim"), "theirs\r\n");
  EXPECT_TRUE(screenHas("qzsetup: cannot write QUILLZAP.CFG: QUILLZAP.CFG is a link owned by another user"));
  EXPECT_FALSE(screenHas("User ID"));
  EXPECT_EQ(keys_.remaining(), 2u) << "no reply was read";
}

// Values another user could have set are not offered to be kept.
TEST_F(SetupOnDisk, AConfigurationOthersCanChangeIsReplacedUnread) {
  writeFile("QUILLZAP.CFG", "planted id\r\nx\r\n555\r\nrm -rf ~\r\nC:\\\r\n");
  ASSERT_EQ(chmod("QUILLZAP.CFG", 0666), 0);
  // With nothing read there is nothing to keep, so five plain Enters store five empty values. Had
  // the file been read, the same replies would have kept the planted ones.
  for (auto a : {"", "", "", "", ""}) answer(a);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(screenHas("QUILLZAP.CFG is not read: another user owns it, or others may change it."));
  EXPECT_FALSE(screenHas("planted id"));
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "\r\n\r\n\r\n\r\n\r\n");
  struct stat st {};
  ASSERT_EQ(stat("QUILLZAP.CFG", &st), 0);
  // The replacement gets a private mode instead of taking over the 0666 of the file it replaces.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SetupOnDisk, ADeletedWorkingDirectoryIsNamedAndNothingIsWrittenElsewhere) {
  std::filesystem::path gone = dir_ / "gone";
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  // The process stays in the removed directory, but its path can no longer be found.
  std::filesystem::remove(gone);
  answer("a");
  EXPECT_EQ(run(), 1);
  std::filesystem::current_path(dir_);
  EXPECT_TRUE(screenHas("qzsetup: cannot write QUILLZAP.CFG: the current directory cannot be found."));
  // An empty directory name joined to "/QUILLZAP.CFG" would land in the root directory.
  EXPECT_FALSE(std::filesystem::exists("/QUILLZAP.CFG"));
}

// Renaming over a FIFO would leave a reader of it waiting for ever; over a
// directory it fails late. Both are named before the first question.
TEST_F(SetupOnDisk, AConfigurationThatIsNoRegularFileIsRefusedBeforeAnyQuestion) {
  for (bool fifo : {true, false}) {
    // Clears away the FIFO of the first pass, so that the directory can take its name.
    std::filesystem::remove(dir_ / "QUILLZAP.CFG");
    if (fifo) {
      ASSERT_EQ(mkfifo("QUILLZAP.CFG", 0600), 0);
    } else {
      std::filesystem::create_directory(dir_ / "QUILLZAP.CFG");
    }
    // With the old screen, the first pass's message would satisfy the second pass's check; with
    // the old keys, its two unread ones would make remaining() 4.
    screen_ = Screen();
    keys_ = ScriptedKeys();
    answer("a");
    EXPECT_EQ(run(), 1) << fifo;
    EXPECT_TRUE(screenHas("QUILLZAP.CFG is not a regular file.")) << fifo;
    EXPECT_EQ(keys_.remaining(), 2u) << "no question was asked";
  }
}

// A link of the user's own to the directory above is refused as no regular
// file, naming that directory by its real path, not by the link's "..".
TEST_F(SetupOnDisk, ALinkToTheDirectoryAboveIsNamedByItsRealPath) {
  std::filesystem::create_directories(dir_ / "work");
  std::filesystem::create_symlink("..", dir_ / "work/QUILLZAP.CFG");
  std::filesystem::current_path(dir_ / "work");
  answer("a");
  EXPECT_EQ(run(), 1);
  std::string real = std::filesystem::canonical(dir_).string();
  EXPECT_TRUE(screenHas("qzsetup: cannot write QUILLZAP.CFG: " + real + " is not a regular file."))
      << ::testing::PrintToString(test::screenRows(screen_));
  EXPECT_FALSE(screenHas("..")) << "the link's own text";
  EXPECT_EQ(keys_.remaining(), 2u) << "no question was asked";
}

TEST_F(SetupOnDisk, AnUnwritableDirectoryIsNamedBeforeAnyQuestion) {
  // Root may write anywhere, so the check runs as another user in a child.
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  // Giving up root cannot be undone, so it happens in a child. The screen the child fills is its
  // own copy, so it checks the text itself and reports only through its exit status: 0 for
  // success, 90 if it could not change user, 91 for a wrong outcome.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since after setuid the process no longer has the right to change it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    int status = run();
    // The directory named is the one the file is in, not another on the way.
    bool named = screenHas("qzsetup: cannot write QUILLZAP.CFG: the directory " + dir_.string() + " is not writable");
    // _exit leaves at once, so the child runs neither the fixture's clean-up nor the rest of the
    // tests.
    _exit(status == 1 && named && !screenHas("User ID") ? 0 : 91);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Made writable again before the checks of the child's status, which may end the test early, so
  // that the scratch directory can be cleared.
  chmod(dir_.c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Six replies for five questions: the third is refused, and "dial" then answers the same question,
// so the file still holds five lines in order.
TEST_F(Setup, AValueNoFormCarriesIsRefusedAndAskedAgain) {
  for (auto a : {"id", "pw", "a,\"b", "dial", "cmd", "dir"}) answer(a);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(screenHas("Cannot store this: it holds a double quote (\") together with a comma (,)."));
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "id\r\npw\r\ndial\r\ncmd\r\ndir\r\n");
}

// Here the very first reply is refused, and "id" answers that question on the second asking. The
// reason given differs from the one for a quote together with a comma.
TEST_F(Setup, ALeadingQuoteIsNamedAsTheConflict) {
  for (auto a : {"\"start", "id", "pw", "dial", "cmd", "dir"}) answer(a);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(screenHas("Cannot store this: it holds a double quote (\") at the start."));
}

// The break comes in the middle of the second reply, after "x" but before any Enter. The first
// reply, already complete, is given up with it.
TEST_F(Setup, ABreakWritesNothing) {
  writeFile("QUILLZAP.CFG", "keep\r\nme\r\nas\r\nI\r\nam\r\n");
  answer("new");
  keys_.type("x").press(Key::ordinary(kCtrlC));
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "keep\r\nme\r\nas\r\nI\r\nam\r\n");
}

}  // namespace
}  // namespace qz::setup
