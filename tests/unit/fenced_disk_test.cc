// The fence around the real disk: every road out of the scratch directory is
// refused and reported, and nothing appears at its end. The outside is a
// second scratch directory, so a fence that let a change through would still
// harm nothing.
#include "fenced_disk.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// Gives each test a second directory beyond the fence to aim at. gtest still calls TearDown after
// a fatal failure in SetUp, so made_ has to tell whether outside_ was created here and may be
// deleted.
class Fence : public test::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    // Beside the scratch directory under a name that begins with its own.
    outside_ = dir_.string() + "-outside";
    // mkdir fails when the name is already taken, and the assertion then leaves SetUp with made_
    // still false.
    ASSERT_EQ(::mkdir(outside_.c_str(), 0700), 0) << outside_;
    made_ = true;
  }
  void TearDown() override {
    if (made_) fs::remove_all(outside_);  // never another's directory of that name
    ScratchDir::TearDown();
  }

  // The messages of the test failures a call reports; none of them reaches this test.
  static std::vector<std::string> failuresOf(const std::function<void()>& call) {
    testing::TestPartResultArray failures;
    {
      // The reporter catches failures only while it lives, so the inner block ends it before the
      // messages are read and later failures count as usual.
      testing::ScopedFakeTestPartResultReporter catcher(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      call();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < failures.size(); ++i) messages.push_back(failures.GetTestPartResult(i).message());
    return messages;
  }

  fs::path outside_;
  bool made_ = false;
};

TEST_F(Fence, EveryRoadOutIsRefusedReportedAndLeavesNothing) {
  fs::create_directory_symlink(outside_, "OUT");
  // The link itself lies inside, so resolve(path, false) finds nothing to refuse; it is the second
  // look, with the last link followed, that ends at LINKED.CMD outside.
  fs::create_symlink(outside_ / "LINKED.CMD", "DANGLING.CMD");
  fs::create_directory("sub");
  // With a scratch directory /tmp/t this leads to /tmp/t-outside/UP.CMD. That path begins with
  // /tmp/t too, and is refused because inside() finds '-' where it wants '/'.
  std::string relativeOut = "../" + outside_.filename().string() + "/UP.CMD";
  struct Case {
    const char* what;
    std::string path;
    std::string made;  // what a change let through would make, outside
  } cases[] = {
      {"a name from the root", (outside_ / "ROOT.CMD").string(), "ROOT.CMD"},
      {"up and out", relativeOut, "UP.CMD"},
      {"up and out from below", "sub/../" + relativeOut, "UP.CMD"},
      {"through a link to a directory outside", "OUT/THROUGH.CMD", "THROUGH.CMD"},
      {"a link whose target is outside and not yet there", "DANGLING.CMD", "LINKED.CMD"},
  };
  test::FencedDisk& disk = test::realDisk();
  bool created = false;
  for (const auto& c : cases) {
    // The rename starts from a name inside, so its one failure must come from the destination and
    // name c.path, as the other changes do.
    std::vector<std::function<int()>> changes{
        [&] { return disk.openWrite(c.path, created); },
        [&] { return disk.replaceFile(c.path, "bytes"); },
        [&] { return disk.createNew(c.path); },
        [&] { return disk.remove(c.path); },
        [&] { return disk.rename("sub/../KEPT", c.path); },
    };
    writeFile("KEPT", "kept");
    for (size_t i = 0; i < changes.size(); ++i) {
      int result = 0;
      std::vector<std::string> failures = failuresOf([&] { result = changes[i](); });
      EXPECT_EQ(result, -EACCES) << c.what << ", change " << i;
      // Fatal, because failures[0] is read next.
      ASSERT_EQ(failures.size(), 1u) << c.what << ", change " << i;
      EXPECT_NE(failures[0].find("\"" + c.path + "\""), std::string::npos) << failures[0];
      EXPECT_FALSE(fs::exists(outside_ / c.made)) << c.what << ", change " << i;
    }
    EXPECT_EQ(readFile("KEPT"), "kept") << "a rename out takes nothing away";
  }
}

TEST_F(Fence, ChangesInsideAndReadsAnywhereGoThrough) {
  test::FencedDisk& disk = test::realDisk();
  fs::create_directory("sub");
  writeFile("sub/TARGET.CMD", "old");
  fs::create_symlink("sub/TARGET.CMD", "LINK.CMD");
  EXPECT_EQ(disk.replaceFile((dir_ / "sub/../NEW.CMD").string(), "new"), 0);
  EXPECT_EQ(readFile("NEW.CMD"), "new");
  // Starts true so that the check below shows openWrite cleared it.
  bool created = true;
  int fd = disk.openWrite((dir_ / "LINK.CMD").string(), created);
  ASSERT_GE(fd, 0) << "a link that stays inside";
  EXPECT_FALSE(created) << "the link's target was there";
  EXPECT_EQ(disk.write(fd, "new", 3), 3);
  EXPECT_EQ(disk.close(fd), 0);
  EXPECT_EQ(readFile("sub/TARGET.CMD"), "new");
  EXPECT_EQ(disk.rename("NEW.CMD", "sub/MOVED.CMD"), 0);
  EXPECT_EQ(disk.remove("sub/MOVED.CMD"), 0);

  writeFile((outside_ / "SETTINGS").string(), "x");
  // The fence judges paths, not descriptors: its write and truncate pass straight on to the disk,
  // so here it is the read-only open that stops them.
  int read = disk.openRead((outside_ / "SETTINGS").string());
  EXPECT_GE(read, 0) << "reading outside is no change";
  EXPECT_LT(disk.write(read, "y", 1), 0) << "and what is opened to read takes no write";
  EXPECT_LT(disk.truncate(read), 0) << "nor a cut";
  disk.close(read);
  EXPECT_EQ(readFile((outside_ / "SETTINGS").string()), "x");
}

TEST_F(Fence, NoScratchDirectoryNoChange) {
  // With root() empty, inside() accepts no name but /dev/null, so even a plain name in the working
  // directory is refused.
  test::FencedDisk::root().clear();
  int result = 0;
  bool created = false;
  EXPECT_EQ(failuresOf([&] { result = test::realDisk().openWrite("QZ.XXX", created); }).size(), 1u);
  EXPECT_EQ(result, -EACCES);
  EXPECT_FALSE(exists("QZ.XXX"));
}

}  // namespace
}  // namespace qz
