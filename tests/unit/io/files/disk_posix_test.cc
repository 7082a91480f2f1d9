// The disk in a directory that others can write: what another user planted is
// never written, trusted or run, and what is not a regular file is never opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "io/failure.h"
#include "io/files/disk.h"
#include "io/files/file_slot.h"
#include "test_support.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using test::giveAway;

using test::failureOf;

class SharedDirectory : public test::ScratchDir {
 protected:
  int openRead(const char* name) {
    FileSlot slot(test::realDisk());
    return failureOf([&] { slot.openForReading(name); });
  }
  int writeTo(const char* name, const char* line) {
    FileSlot slot(test::realDisk());
    return failureOf([&] {
      slot.openForWriting(name);
      slot.writeLine(line);
      slot.close();
    });
  }
};

// A skip in a helper would end the helper alone, so each test skips itself.
#define SKIP_UNLESS_ROOT() \
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root"

TEST_F(SharedDirectory, AnotherUsersFileReceivesNothing) {
  SKIP_UNLESS_ROOT();
  for (const char* name : {"TEST.CMD", "QZ.XXX"}) {
    writeFile(name, "theirs\r\n");
    ASSERT_EQ(chmod(name, 0666), 0);
    ASSERT_TRUE(giveAway(dir_ / name));
    EXPECT_EQ(writeTo(name, "TRANSMIT \"secret!\""), kPathFileAccessError) << name;
    EXPECT_EQ(readFile(name), "theirs\r\n") << name;
  }
  writeFile("MINE.CMD", "old\r\n");
  EXPECT_EQ(writeTo("mine.cmd", "new"), 0) << "the user's own file is written as before";
  EXPECT_EQ(readFile("MINE.CMD"), "new\r\n");
}

// Who owns the configuration and who may change it decides whether it is read.
TEST_F(SharedDirectory, OnlyAConfigurationNobodyElseCanChangeIsRead) {
  struct Case {
    const char* what;
    mode_t mode;
    bool others;  // owned by another user
    int failure;
  } cases[] = {
      {"the user's, 0600", 0600, false, 0},
      {"the user's, 0644", 0644, false, 0},
      {"the user's, group may write", 0664, false, kPathFileAccessError},
      {"the user's, others may write", 0646, false, kPathFileAccessError},
      {"another user's, 0644", 0644, true, kPathFileAccessError},
      {"another user's, 0600", 0600, true, kPathFileAccessError},
  };
  for (const auto& c : cases) {
    if (c.others && ::geteuid() != 0) continue;
    fs::remove("QUILLZAP.CFG");
    writeFile("QUILLZAP.CFG", "item\r\n");
    ASSERT_EQ(chmod("QUILLZAP.CFG", c.mode), 0);
    if (c.others) {
      ASSERT_TRUE(giveAway(dir_ / "QUILLZAP.CFG"));
    }
    EXPECT_EQ(openRead("QUILLZAP.CFG"), c.failure) << c.what;
  }
}

TEST_F(SharedDirectory, AnotherUsersLinkInADirectoryPartIsNotFollowed) {
  fs::create_directory("victim");
  writeFile("victim/DAILY.CMD", "the user's own\r\n");
  fs::create_directory_symlink("victim", "MINE");
  EXPECT_EQ(writeTo("mine\\daily.cmd", "through the user's own link"), 0);
  EXPECT_EQ(readFile("victim/DAILY.CMD"), "through the user's own link\r\n");

  SKIP_UNLESS_ROOT();
  writeFile("victim/DAILY.CMD", "the user's own\r\n");
  fs::create_directory_symlink(dir_ / "victim", "SUB");
  ASSERT_TRUE(giveAway(dir_ / "SUB"));
  EXPECT_EQ(writeTo("sub\\daily", "planted"), kPathFileAccessError);
  EXPECT_EQ(writeTo("sub/x/../daily.cmd", "planted"), kPathFileAccessError);
  EXPECT_EQ(readFile("victim/DAILY.CMD"), "the user's own\r\n");
  EXPECT_FALSE(exists("victim/DAILY")) << "nothing is made behind the link either";
}

// inotify sees every open of a file, however short: one that is not a regular
// file must not be opened at all (a serial line would raise DTR). A FIFO, and a
// device of the test's own (a null device, where root may make one).
TEST_F(SharedDirectory, WhatIsNotARegularFileIsNeverOpened) {
  ASSERT_EQ(mkfifo("PIPE", 0600), 0);
  std::vector<const char*> specials{"PIPE"};
  if (mknod("NULLDEV", S_IFCHR | 0600, makedev(1, 3)) == 0) specials.push_back("NULLDEV");
  for (const char* special : specials) {
    fs::remove("QUILLZAP.CFG");
    fs::remove("QZ.XXX");
    fs::create_symlink(special, "QUILLZAP.CFG");
    fs::create_symlink(special, "QZ.XXX");
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, special, IN_OPEN), 0);
    EXPECT_EQ(openRead("QUILLZAP.CFG"), kPathFileAccessError) << special;
    EXPECT_EQ(openRead(special), kPathFileAccessError) << special;
    EXPECT_EQ(writeTo("QZ.xxx", "line"), kPathFileAccessError) << special;
    EXPECT_EQ(writeTo(special, "line"), kPathFileAccessError) << special;
    char events[4096];
    EXPECT_EQ(read(watch, events, sizeof events), -1) << special << " was opened";
    EXPECT_EQ(errno, EAGAIN);
    close(watch);
  }
}

// A second name can lie anywhere, another user's directory too, and leads to
// the same bytes: such a file is not written, read as the configuration or run.
TEST_F(SharedDirectory, AFileWithASecondNameIsNeitherWrittenReadNorRun) {
  fs::create_directory("elsewhere");
  for (const char* name : {"TEST.CMD", "QZ.XXX", "QUILLZAP.CFG", "QZSETUP.EXE"}) {
    writeFile(name, "#!/bin/sh\n");
    ASSERT_EQ(chmod(name, 0755), 0);
    ASSERT_EQ(link(name, (std::string("elsewhere/") + name).c_str()), 0);
  }
  EXPECT_EQ(writeTo("TEST.CMD", "TRANSMIT \"secret!\""), kPathFileAccessError);
  EXPECT_EQ(writeTo("QZ.XXX", "line"), kPathFileAccessError);
  EXPECT_EQ(readFile("TEST.CMD"), "#!/bin/sh\n") << "untouched";
  EXPECT_EQ(readFile("QZ.XXX"), "#!/bin/sh\n") << "untouched";
  EXPECT_EQ(openRead("QUILLZAP.CFG"), kPathFileAccessError);
  EXPECT_EQ(test::realDisk().openProgram((dir_ / "QZSETUP.EXE").string()).fd(), -EACCES);
  for (const char* name : {"TEST.CMD", "QZ.XXX", "QUILLZAP.CFG", "QZSETUP.EXE"}) {
    fs::remove(dir_ / "elsewhere" / name);
  }
  EXPECT_EQ(writeTo("TEST.CMD", "line"), 0) << "with one name again, as before";
  EXPECT_EQ(openRead("QUILLZAP.CFG"), 0);
  EXPECT_GE(test::realDisk().openProgram((dir_ / "QZSETUP.EXE").string()).fd(), 0);
}

// The configuration says what the command file dials and runs: it is read
// only from a directory whose entries nobody else can change, as a program is
// run (another user could move an old command file in under its name).
TEST_F(SharedDirectory, AConfigurationIsReadOnlyFromADirectoryNobodyElseCanChange) {
  writeFile("QUILLZAP.CFG", "item\r\n");
  struct Case {
    mode_t dirMode;
    int failure;
  } cases[] = {{0700, 0},
               {0755, 0},
               {01777, 0},
               {01770, 0},
               {0777, kPathFileAccessError},
               {0770, kPathFileAccessError},
               {0757, kPathFileAccessError}};
  for (const auto& c : cases) {
    ASSERT_EQ(chmod(dir_.c_str(), c.dirMode), 0);
    EXPECT_EQ(openRead("QUILLZAP.CFG"), c.failure) << std::oct << c.dirMode;
  }
  ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(chown(dir_.c_str(), 65534, 65534), 0);
  EXPECT_EQ(openRead("QUILLZAP.CFG"), kPathFileAccessError) << "another user's directory";
  ASSERT_EQ(chown(dir_.c_str(), 0, 0), 0);
}

// Asked before qzsetup's first question: in a sticky directory another user's
// file can be replaced by its owner, the directory's owner and root alone.
TEST_F(SharedDirectory, MayReplaceAnswersBeforeAnythingIsTyped) {
  using Answer = Replaceable::Answer;
  fs::create_directory("sub");
  writeFile("sub/FILE", "x");
  EXPECT_EQ(test::realDisk().mayReplace((dir_ / "sub/FILE").string()).answer, Answer::Yes);
  EXPECT_EQ(test::realDisk().mayReplace((dir_ / "sub/NEW").string()).answer, Answer::Yes);
  EXPECT_EQ(test::realDisk().mayReplace((dir_ / "sub").string()).answer, Answer::NotARegularFile);
  Replaceable missing = test::realDisk().mayReplace((dir_ / "gone/FILE").string());
  EXPECT_EQ(missing.answer, Answer::DirectoryRefuses);
  EXPECT_EQ(missing.err, ENOENT);
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(chmod("sub", 01777), 0);
  ASSERT_TRUE(giveAway(dir_ / "sub/FILE"));
  EXPECT_EQ(test::realDisk().mayReplace((dir_ / "sub/FILE").string()).answer, Answer::Yes) << "root may";
  // A third user asks, in a child of its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(4242) != 0 || setuid(4242) != 0) _exit(100);
    _exit(static_cast<int>(test::realDisk().mayReplace((dir_ / "sub/FILE").string()).answer));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(Answer::OwnerOnly));
}

// A program is run only from a directory whose entries nobody else can change.
TEST_F(SharedDirectory, AProgramIsOpenedOnlyFromADirectoryNobodyElseCanChange) {
  writeFile("QZSETUP.EXE", "#!/bin/sh\n");
  ASSERT_EQ(chmod("QZSETUP.EXE", 0755), 0);
  fs::create_directory("open");
  ASSERT_EQ(chmod("open", 0777), 0);
  writeFile("open/PROGRAM", "#!/bin/sh\n");
  ASSERT_EQ(chmod("open/PROGRAM", 0755), 0);
  fs::create_symlink("open/PROGRAM", "LINKED.EXE");
  struct Case {
    mode_t dirMode;
    const char* name;
    int result;  // 0: opened
  } cases[] = {
      {0700, "QZSETUP.EXE", 0},        {0755, "QZSETUP.EXE", 0},
      {01777, "QZSETUP.EXE", -EACCES}, {01770, "QZSETUP.EXE", -EACCES},  // anyone may have moved it in
      {0770, "QZSETUP.EXE", -EACCES},  {0757, "QZSETUP.EXE", -EACCES},
      {0700, "LINKED.EXE", -EACCES},  // the file lies in a directory anyone can change
  };
  for (const auto& c : cases) {
    ASSERT_EQ(chmod(dir_.c_str(), c.dirMode), 0);
    int fd = test::realDisk().openProgram((dir_ / c.name).string()).fd();
    EXPECT_EQ(fd < 0 ? fd : 0, c.result) << std::oct << c.dirMode << " " << c.name;
  }
  ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(chown(dir_.c_str(), 65534, 65534), 0);
  EXPECT_EQ(test::realDisk().openProgram((dir_ / "QZSETUP.EXE").string()).fd(), -EACCES) << "another user's directory";
  ASSERT_EQ(chown(dir_.c_str(), 0, 0), 0);
}

// An existing command file that group or others may read loses those bits
// before the password is written to it; its other bits stay.
TEST_F(SharedDirectory, AnExistingFileOthersMayReadIsTheUsersAloneOnceWritten) {
  struct Case {
    mode_t before, after;
  } cases[] = {{0644, 0600}, {0640, 0600}, {0604, 0600}, {0755, 0700}, {0600, 0600}, {0400 | 0200 | 0044, 0600}};
  for (const auto& c : cases) {
    writeFile("TEST.CMD", "old\r\n");
    ASSERT_EQ(chmod("TEST.CMD", c.before), 0);
    EXPECT_EQ(writeTo("TEST.CMD", "TRANSMIT \"secret!\""), 0) << std::oct << c.before;
    struct stat st {};
    ASSERT_EQ(stat("TEST.CMD", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.before;
  }
}

}  // namespace
}  // namespace qz
