// Each row of the quirk table, by the terminals it is for: a new quirk is a
// row there and a row here.
#include "io/terminal/quirks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qz {
namespace {

bool hasKey(const TerminalQuirks& q, std::string_view sequence, Key key) {
  return std::find(q.keys.begin(), q.keys.end(), std::pair(std::string(sequence), key)) != q.keys.end();
}

TEST(Quirks, ByTerminalTypeAndWhatStandsBetween) {
  using enum ShapeStyle;
  using enum Multiplexer;
  struct Case {
    const char* term;
    Multiplexer via;
    ShapeStyle shapes;
    std::string reset;
    bool stForms, keypadNavigation;
  } cases[] = {
      {"xterm-256color", None, Described, "", false, false},
      {"linux", None, LinuxConsole, "\x1B[?0c", false, false},
      {"linux-16color", Tmux, LinuxConsole, "\x1B[?0c", false, false},
      {"xterm-kitty", None, Decscusr, "\x1B[0 q", false, false},
      {"kitty", None, Decscusr, "\x1B[0 q", false, false},
      {"rxvt-unicode-256color", None, Decscusr, "\x1B[2 q", false, true},
      {"rxvt", None, Described, "", false, false},
      {"mlterm", Screen, Decscusr, "\x1B[2 q", false, true},
      {"tmux-256color", Tmux, Decscusr, "\x1B[0 q", false, false},
      {"screen", Tmux, Decscusr, "\x1B[0 q", false, false},
      {"screen.xterm-256color", Screen, ThroughScreen, "\x1BP\x1B[0 q\x1B\\", false, false},
      {"screen", None, Described, "", false, false},
      {"vt100", Screen, Described, "", false, false},
      {"st", None, Described, "", true, false},
      {"st-256color", Tmux, Decscusr, "\x1B[0 q", true, false},
      {"stv52", None, Described, "", false, false},
      {"Eterm", None, Described, "", false, true},
      {"Eterm-color", Screen, Described, "", false, true},
  };
  for (const auto& c : cases) {
    TerminalQuirks q = quirksOf(c.term, c.via);
    EXPECT_EQ(q.shapes, c.shapes) << c.term;
    EXPECT_EQ(q.resetShape, c.reset) << c.term;
    EXPECT_EQ(hasKey(q, "\x1B[P", Key::extended(kDel)), c.stForms) << c.term;
    EXPECT_EQ(hasKey(q, "\x1B[4h", Key::extended(kIns)), c.stForms) << c.term;
    EXPECT_EQ(hasKey(q, "\x1B[J", Key::extended(kCtrlEnd)), c.stForms) << c.term;
    EXPECT_EQ(hasKey(q, "\x1BOw", Key::extended(kHome)), c.keypadNavigation) << c.term;
    EXPECT_EQ(hasKey(q, "\x1BOn", Key::extended(kDel)), c.keypadNavigation) << c.term;
    EXPECT_EQ(hasKey(q, "\x1BOt", Key::extended(kLeft)), c.stForms || c.keypadNavigation) << c.term;
    EXPECT_EQ(hasKey(q, "\x1BOr", Key::extended(kDown)), c.stForms || c.keypadNavigation) << c.term;
    EXPECT_EQ(hasKey(q, "\x1BOu", Key::extended(0x4C)), c.keypadNavigation) << c.term;
  }
  // Every row is some case's: a row without one is a quirk nobody checked.
  std::set<std::string_view> seen;
  for (const auto& c : cases) {
    for (const QuirkRow& row : quirkTable()) {
      bool term = row.term.ends_with('*')
                      ? std::string_view(c.term).starts_with(row.term.substr(0, row.term.size() - 1))
                      : row.term == c.term;
      if (term && (!row.via || *row.via == c.via)) seen.insert(row.term);
    }
  }
  for (const QuirkRow& row : quirkTable()) EXPECT_EQ(seen.count(row.term), 1u) << row.term << " has no case";
}

// Where the keypad's codes are its NumLock-off keys, each is the key a PC's
// keypad has in that place: 8 is Up, 2 Down, 0 Ins, the point Del.
TEST(Quirks, TheKeypadCodesAreThePcKeypadsNavigationKeys) {
  TerminalQuirks q = quirksOf("rxvt-unicode-256color", Multiplexer::None);
  struct Case {
    const char* sequence;
    Key key;
  } cases[] = {
      {"\x1BOp", Key::extended(kIns)},  {"\x1BOq", Key::extended(kEnd)},  {"\x1BOr", Key::extended(kDown)},
      {"\x1BOs", Key::extended(kPgDn)}, {"\x1BOt", Key::extended(kLeft)}, {"\x1BOv", Key::extended(kRight)},
      {"\x1BOw", Key::extended(kHome)}, {"\x1BOx", Key::extended(kUp)},   {"\x1BOy", Key::extended(kPgUp)},
      {"\x1BOn", Key::extended(kDel)},
  };
  for (const auto& c : cases) EXPECT_TRUE(hasKey(q, c.sequence, c.key)) << c.sequence + 1;
}

}  // namespace
}  // namespace qz
