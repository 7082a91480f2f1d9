#include "control/choices.h"

#include <gtest/gtest.h>

#include <set>

#include "io/failure.h"
#include "memory_disk.h"
#include "test_support.h"

namespace qz {
namespace {

using test::MemoryDisk;

// The location of a full disk met at each choice: a report names the choice
// whose lines did not fit, not a routine they all share.
TEST(Choices, AFullDiskIsReportedWhereItsChoiceStands) {
  struct Case {
    const char* what;
    After (*choice)(Session&);
  } cases[] = {
      {"1", enterFilename}, {"2", chooseForum}, {"3", chooseLibrary}, {"4", chooseFilenames}, {"5", finish},
  };
  std::set<std::string> locations;
  for (const auto& c : cases) {
    MemoryDisk disk;
    disk.failOn(MemoryDisk::Op::Write, ENOSPC);
    FileSlot slot(disk);
    Screen screen;
    test::ScriptedKeys keys;
    test::AdvancingClock clock({2026, 12, 22, 9, 5, 7, 30}, 5);
    Session s{.screen = screen, .keys = keys, .slot = slot, .clock = clock};
    for (int i = 0; i < 40; ++i) keys.type("name" + std::to_string(i)).press(test::enter());
    if (c.choice == enterFilename) {
      s.state.password.assign(600, 'p');  // the header alone fills the buffer
    } else {
      enterFilename(s);
    }
    std::string location;
    try {
      for (int i = 0; i < 20; ++i) c.choice(s);
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), kDiskFull) << c.what;
      location = f.location();
    }
    ASSERT_NE(location, "") << "choice " << c.what << " never met the full disk";
    locations.insert(location);
  }
  EXPECT_EQ(locations.size(), 5u);
}

}  // namespace
}  // namespace qz
