// Installed descriptions as the program reads them: a printer is refused by
// what its own description says, and the built-in xterm strings, used when no
// description serves, are xterm's own.
#include <gtest/gtest.h>

#include "io/terminal/capabilities.h"
#include "io/terminal/terminfo.h"

namespace qz {
namespace {

TEST(InstalledDescriptions, PrintersAreRefusedByTheirOwnDescription) {
  size_t checked = 0;
  for (const char* term : {"lpr", "tty33", "tty43"}) {
    auto d = terminfo::describe(term);
    if (!d) continue;  // not installed here
    EXPECT_TRUE(d->hardCopy) << term;
    EXPECT_NE(refusalOf(d, term, "qz").find("is a printer (hard copy)"), std::string::npos) << term;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no printer description installed (Debian's ncurses-term has them)";
}

TEST(InstalledDescriptions, TheBuiltInXtermStringsAreXtermsOwn) {
  auto d = terminfo::describe("xterm");
  if (!d) GTEST_SKIP() << "no xterm description installed";
  TermCaps builtIn = xtermCaps(true);
  EXPECT_EQ(builtIn.showCursor, d->get("cnorm"));
  EXPECT_EQ(builtIn.hideCursor, d->get("civis"));
  EXPECT_EQ(builtIn.clear, d->get("clear"));
  EXPECT_EQ(builtIn.acsOn, d->get("smacs"));
  EXPECT_EQ(builtIn.acsOff, d->get("rmacs"));
  for (int r : {1, 12, 25}) {
    for (int c : {1, 40, 80}) EXPECT_EQ(builtIn.moveTo(r, c), terminfo::withParameters(d->get("cup"), r - 1, c - 1));
  }
}

}  // namespace
}  // namespace qz
