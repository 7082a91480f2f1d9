// Each row of the quirk table, by the terminals it is for.
#include "io/terminal/quirks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qz {
namespace {

using Forms = std::vector<std::pair<std::string, Key>>;

bool hasKey(const TerminalQuirks& q, std::string_view sequence, Key key) {
  return std::find(q.keys.begin(), q.keys.end(), std::pair(std::string(sequence), key)) != q.keys.end();
}

// The keypad's codes in transmit mode with NumLock off, each the key a PC's
// keypad has in that place: 8 is Up, 2 Down, 0 Ins, the point Del, 5 its 5.
const Forms kPcKeypad = {
    {"\x1BOp", Key::extended(kIns)},   {"\x1BOq", Key::extended(kEnd)},  {"\x1BOr", Key::extended(kDown)},
    {"\x1BOs", Key::extended(kPgDn)},  {"\x1BOt", Key::extended(kLeft)}, {"\x1BOu", Key::extended(0x4C)},
    {"\x1BOv", Key::extended(kRight)}, {"\x1BOw", Key::extended(kHome)}, {"\x1BOx", Key::extended(kUp)},
    {"\x1BOy", Key::extended(kPgUp)},  {"\x1BOn", Key::extended(kDel)},
};
// st: Del, Ins and Ctrl-End outside transmit mode; its keypad's arrows in it.
const Forms kSt = {
    {"\x1B[P", Key::extended(kDel)},  {"\x1B[4h", Key::extended(kIns)},  {"\x1B[J", Key::extended(kCtrlEnd)},
    {"\x1BOt", Key::extended(kLeft)}, {"\x1BOv", Key::extended(kRight)}, {"\x1BOx", Key::extended(kUp)},
    {"\x1BOr", Key::extended(kDown)},
};

Forms sorted(Forms forms) {
  std::sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return forms;
}

// A new quirk is a row of the table and a row here: every form a terminal
// gets beyond its description is in its row's list, and no other.
TEST(Quirks, ByTerminalTypeAndWhatStandsBetween) {
  using enum ShapeStyle;
  using enum Multiplexer;
  struct Case {
    const char* term;
    Multiplexer via;
    ShapeStyle shapes;
    std::string reset;
    Forms keys;
  } cases[] = {
      {"xterm-256color", None, Described, "", {}},
      {"linux", None, LinuxConsole, "\x1B[?0c", {}},
      {"linux-16color", Tmux, LinuxConsole, "\x1B[?0c", {}},
      {"xterm-kitty", None, Decscusr, "\x1B[0 q", {}},
      {"kitty", None, Decscusr, "\x1B[0 q", {}},
      {"rxvt-unicode-256color", None, Decscusr, "\x1B[2 q", kPcKeypad},
      {"rxvt", None, Described, "", {}},
      {"mlterm", Screen, Decscusr, "\x1B[2 q", kPcKeypad},
      {"tmux-256color", Tmux, Decscusr, "\x1B[0 q", {}},
      {"screen", Tmux, Decscusr, "\x1B[0 q", {}},
      {"screen.xterm-256color", Screen, ThroughScreen, "\x1BP\x1B[0 q\x1B\\", {}},
      {"screen", None, Described, "", {}},
      {"vt100", Screen, Described, "", {}},
      {"st", None, Described, "", kSt},
      {"st-256color", Tmux, Decscusr, "\x1B[0 q", kSt},
      {"stv52", None, Described, "", {}},
      {"Eterm", None, Described, "", kPcKeypad},
      {"Eterm-color", Screen, Described, "", kPcKeypad},
  };
  for (const auto& c : cases) {
    TerminalQuirks q = quirksOf(c.term, c.via);
    EXPECT_EQ(q.shapes, c.shapes) << c.term;
    EXPECT_EQ(q.resetShape, c.reset) << c.term;
    EXPECT_EQ(sorted(q.keys), sorted(c.keys)) << c.term;
  }
  // Every row is some case's: a row without one is a quirk nobody checked.
  std::set<std::string_view> seen;
  for (const auto& c : cases) {
    for (const QuirkRow& row : quirkTable()) {
      if (rowMatches(row, c.term, c.via)) seen.insert(row.term);
    }
  }
  for (const QuirkRow& row : quirkTable()) EXPECT_EQ(seen.count(row.term), 1u) << row.term << " has no case";
}

TEST(Quirks, ARowIsForItsTypeOrItsPrefixAndWhatStandsBetween) {
  using enum Multiplexer;
  const QuirkRow exact{"st", {}, {}}, prefix{"st-*", {}, {}}, any{"*", Tmux, {}};
  struct Case {
    const QuirkRow& row;
    const char* term;
    Multiplexer via;
    bool matches;
  } cases[] = {
      {exact, "st", None, true},   {exact, "st", Screen, true},         {exact, "st-256color", None, false},
      {exact, "s", None, false},   {prefix, "st-256color", Tmux, true}, {prefix, "st-", None, true},
      {prefix, "st", None, false}, {any, "xterm", Tmux, true},          {any, "xterm", None, false},
      {any, "", Tmux, true},
  };
  for (const auto& c : cases) EXPECT_EQ(rowMatches(c.row, c.term, c.via), c.matches) << c.row.term << " " << c.term;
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
