// Terminal descriptions from directories the environment names are read only
// when nobody but the user or root could have written them.
#include "io/terminal/terminfo_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace qz::terminfo {
namespace {

namespace fs = std::filesystem;

// The tree is built on the real file system beneath the scratch directory, so the owners, modes
// and links that trustedDirectory judges are real ones. The test bodies spoil one part at a time
// with chmod, a change of owner or a link, and expect the verdict to turn on that part.
class DescriptionDirectory : public test::ScratchDir {
 protected:
  // A description directory holding an entry for "qzterm" both ways tic lays it
  // out: under its first letter, and under that letter in hex ("71").
  std::string made(const std::string& name) {
    fs::create_directories(dir_ / name / "q");
    writeFile(name + "/q/qzterm", "compiled");
    fs::create_directories(dir_ / name / "71");
    writeFile(name + "/71/qzterm", "compiled");
    return (dir_ / name).string();
  }
  // Runs the look-up over a null-terminated array, the shape of environ. The array points into the
  // strings of env, so the results are copied into strings of their own before env goes out of
  // scope; null elements are not counted as entries.
  std::vector<std::string> kept(std::vector<std::string> env) {
    std::vector<char*> list;
    for (auto& e : env) list.push_back(e.data());
    list.push_back(nullptr);
    std::vector<std::string> out;
    for (char* e : lookUpEnvironment(list.data(), "qzterm")) {
      if (e != nullptr) out.emplace_back(e);
    }
    return out;
  }
};

// Each row spoils a single path in an otherwise untouched tree. An empty path means the
// description directory itself, a null one leaves the tree as made. The rows that give a path away
// use modes closed to others, so ownership alone must bring the refusal.
TEST_F(DescriptionDirectory, OnlyOneNobodyElseCanWriteIsTrusted) {
  struct Case {
    const char* what;
    const char* path;  // made mode 0777 (or given away), the rest of the tree as made
    mode_t mode;
    bool giveAway;
    bool trusted;
  } cases[] = {
      {"the user's own", nullptr, 0, false, true},
      {"the directory open to others", "", 0777, false, false},
      {"the directory open to the group", "", 0775, false, false},
      {"the directory sticky but open to others", "", 01777, false, false},
      {"the entry's directory open to others", "/q", 0777, false, false},
      {"the entry open to others", "/q/qzterm", 0666, false, false},
      {"the hex entry's directory open to others", "/71", 0777, false, false},
      {"the hex entry open to others", "/71/qzterm", 0666, false, false},
      {"the directory another user's", "", 0755, true, false},
      {"the entry another user's", "/q/qzterm", 0644, true, false},
  };
  for (const auto& c : cases) {
    if (c.giveAway && ::geteuid() != 0) continue;
    // A mode or owner set by the row before would otherwise carry over and decide this row too.
    fs::remove_all(dir_ / "ti");
    std::string ti = made("ti");
    if (c.path != nullptr) {
      std::string p = ti + c.path;
      ASSERT_EQ(chmod(p.c_str(), c.mode), 0) << c.what;
      if (c.giveAway) {
        ASSERT_TRUE(test::giveAway(p)) << c.what;
      }
    }
    EXPECT_EQ(trustedDirectory(ti, "qzterm"), c.trusted) << c.what;
  }
}

// Only the mode of the parent changes here. Mode 01777 passes on the parent but is refused on the
// directory itself in the table above: the sticky bit stops others from renaming or removing what
// they don't own, yet still lets them add files.
TEST_F(DescriptionDirectory, AboveItTheHolderRule) {
  std::string ti = made("up/ti");
  EXPECT_TRUE(trustedDirectory(ti, "qzterm")) << "the scratch directory lies in the sticky /tmp";
  ASSERT_EQ(chmod((dir_ / "up").c_str(), 01777), 0);
  EXPECT_TRUE(trustedDirectory(ti, "qzterm")) << "sticky above: nobody else can swap it";
  ASSERT_EQ(chmod((dir_ / "up").c_str(), 0777), 0);
  EXPECT_FALSE(trustedDirectory(ti, "qzterm")) << "anyone may swap it for another";
}

TEST_F(DescriptionDirectory, LinksAreJudgedWhereTheyLead) {
  std::string open = made("open");
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  fs::create_directory_symlink(open, dir_ / "link");
  EXPECT_FALSE(trustedDirectory((dir_ / "link").string(), "qzterm"));
  std::string own = made("own");
  fs::create_directories(dir_ / "aliases/q");
  // The directory aliases is not open to others itself; only the target of its entry lies under
  // the open directory, so the entry has to be followed as well.
  fs::create_symlink(dir_ / "open/q/qzterm", dir_ / "aliases/q/qzterm");
  EXPECT_FALSE(trustedDirectory((dir_ / "aliases").string(), "qzterm")) << "an entry that is a link into it";
  EXPECT_TRUE(trustedDirectory(own, "qzterm"));
  EXPECT_FALSE(trustedDirectory("relative/ti", "qzterm"));
  EXPECT_FALSE(trustedDirectory((dir_ / "missing").string(), "qzterm"));
}

TEST_F(DescriptionDirectory, AnUntrustedOneIsLeftOutOfTheLookUpAlone) {
  std::string own = made("own");
  std::string open = made("open");
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  fs::create_directory(dir_ / "home");
  // HOME counts through its .terminfo, here a link into the open directory, so the whole HOME
  // entry is expected to go while TERMINFO stays.
  fs::create_directory_symlink(open, dir_ / "home/.terminfo");
  std::string home = "HOME=" + (dir_ / "home").string();
  EXPECT_EQ(kept({"A=1", "TERMINFO=" + own, home, "TERM=qzterm"}),
            (std::vector<std::string>{"A=1", "TERMINFO=" + own, "TERM=qzterm"}));
  EXPECT_EQ(kept({"TERMINFO=" + open, "B=2"}), (std::vector<std::string>{"B=2"}));
  fs::remove(dir_ / "home/.terminfo");
  // With the link now leading to the user's own directory, HOME stays and TERMINFO goes: each
  // variable is judged for itself.
  fs::create_directory_symlink(own, dir_ / "home/.terminfo");
  EXPECT_EQ(kept({home, "TERMINFO=" + open}), (std::vector<std::string>{home}));
  // Names that merely begin with TERMINFO or HOME are other variables and pass through.
  EXPECT_EQ(kept({"TERMINFOX=1", "HOMES=2"}), (std::vector<std::string>{"TERMINFOX=1", "HOMES=2"}));
}

// Each directory that TERMINFO_DIRS names is judged as TERMINFO is: an
// untrusted one (or a relative one) is left out of the list, the others and
// the empty entries (the system's directory) stay in their order.
TEST_F(DescriptionDirectory, TerminfoDirsKeepsOnlyItsTrustedEntries) {
  std::string own = made("own");
  std::string open = made("open");
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  struct Case {
    std::string dirs;
    std::vector<std::string> kept;
  };
  // An empty kept means the variable disappears altogether. In the fourth row the entries are own,
  // empty, open and relative/ti; the first two stay and join to own plus ":". In the last two rows
  // only empty entries are left, and the variable is dropped rather than passed on as "" or ":".
  const Case cases[] = {
      {own, {"TERMINFO_DIRS=" + own}},
      {open, {}},
      {open + ":" + own, {"TERMINFO_DIRS=" + own}},
      {own + "::" + open + ":relative/ti", {"TERMINFO_DIRS=" + own + ":"}},
      {":" + open, {}},
      {open + "::", {}},
  };
  for (const auto& c : cases) {
    // The neighbours on both sides show that the rewritten variable keeps its place in the
    // environment.
    std::vector<std::string> want = {"A=1"};
    want.insert(want.end(), c.kept.begin(), c.kept.end());
    want.push_back("TERM=qzterm");
    EXPECT_EQ(kept({"A=1", "TERMINFO_DIRS=" + c.dirs, "TERM=qzterm"}), want) << c.dirs;
  }
}

}  // namespace
}  // namespace qz::terminfo
