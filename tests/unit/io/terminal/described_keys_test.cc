// The key table built from a description and the terminal's quirks, with
// descriptions written here.
#include "io/terminal/described_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "described_as.h"
#include "io/console/key_decoder.h"

namespace qz {
namespace {

using test::describedAs;

TEST(DescribedKeys, OnlyEscapeSequencesAreTaken) {
  auto keys = describedKeys(describedAs(
      {{"kdch1", "\x7F"}, {"kich1", "\x1B[2~"}, {"kEND5", "\x1B[1;5F"}, {"kf12", "\x1B[24~"}, {"kf1", "\x1B"}}));
  std::vector<std::pair<std::string, Key>> expected = {
      {"\x1B[2~", Key::extended(kIns)}, {"\x1B[1;5F", Key::extended(kCtrlEnd)}, {"\x1B[24~", Key::extended(kF12)}};
  EXPECT_EQ(keys, expected) << "a Del sent as DEL is the editor's own key, and a lone ESC is Esc";
}

// The keypad's Enter and / * - + . 0 as the description names them; its
// places (ka1..kc3) are left to the codes, and a string shared with a
// navigation key stays that key.
TEST(DescribedKeys, TheKeypadsCharacters) {
  auto keys = describedKeys(describedAs({{"kent", "\x1BOM"},
                                         {"kpDIV", "\x1BOo"},
                                         {"kpMUL", "\x1BOj"},
                                         {"kpSUB", "\x1BOm"},
                                         {"kpADD", "\x1BOk"},
                                         {"kpDOT", "\x1BOn"},
                                         {"kpZRO", "\x1B[2~"},
                                         {"kich1", "\x1B[2~"},
                                         {"ka1", "\x1BOq"}}));
  std::vector<std::pair<std::string, Key>> expected = {
      {"\x1B[2~", Key::extended(kIns)}, {"\x1BOM", Key::ordinary(kEnter)}, {"\x1BOo", Key::ordinary('/')},
      {"\x1BOj", Key::ordinary('*')},   {"\x1BOm", Key::ordinary('-')},    {"\x1BOk", Key::ordinary('+')},
      {"\x1BOn", Key::ordinary('.')},   {"\x1B[2~", Key::ordinary('0')},
  };
  EXPECT_EQ(keys, expected);
  KeyDecoder d;
  for (const auto& [sequence, key] : keys) d.addSequence(sequence, key);
  d.feedAll("\x1B[2~");
  EXPECT_EQ(d.next(), Key::extended(kIns)) << "Ins with NumLock off stays Ins";
}

// rxvt-unicode and mlterm send the keypad's codes only with NumLock off: there
// ESC O w is Home, elsewhere (tmux, xterm without its numLock resource) 7.
TEST(DescribedKeys, KeypadCodesAreNavigationKeysWhereOnlyNumLockOffSendsThem) {
  struct Case {
    const char* term;
    Key home, five, point;
  } cases[] = {
      {"rxvt-unicode-256color", Key::extended(kHome), Key::extended(0x4C), Key::extended(kDel)},
      {"mlterm", Key::extended(kHome), Key::extended(0x4C), Key::extended(kDel)},
      {"xterm", Key::ordinary('7'), Key::ordinary('5'), Key::ordinary('.')},
      {"tmux-256color", Key::ordinary('7'), Key::ordinary('5'), Key::ordinary('.')},
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    for (const auto& [sequence, key] : describedKeys(describedAs({}), c.term)) d.addSequence(sequence, key);
    d.feedAll("\x1BOw\x1BOu\x1BOn");
    EXPECT_EQ(d.next(), c.home) << c.term;
    EXPECT_EQ(d.next(), c.five) << c.term;
    EXPECT_EQ(d.next(), c.point) << c.term;
  }
}

// What each emulator's keypad sends in transmit mode with NumLock off, as
// scripts/emulators.sh records it, read as the PC keypad's key in that place:
// the arrows, Home, End, PgUp, PgDn, Ins and Del, and 5 (a key a PC refuses).
// With NumLock on they all send the digits and the point themselves.
TEST(DescribedKeys, EachEmulatorsKeypadWithNumLockOff) {
  const Key left = Key::extended(kLeft), right = Key::extended(kRight), up = Key::extended(kUp),
            down = Key::extended(kDown), five = Key::extended(0x4C), home = Key::extended(kHome),
            end = Key::extended(kEnd), pgUp = Key::extended(kPgUp), pgDn = Key::extended(kPgDn),
            ins = Key::extended(kIns), del = Key::extended(kDel);
  struct Case {
    const char* term;
    // Left, Right, Up, Down, 5, Home, End, PgUp, PgDn, Ins, Del
    std::array<const char*, 11> sent;
  } cases[] = {
      {"xterm-256color",
       {"\x1BOD", "\x1BOC", "\x1BOA", "\x1BOB", "\x1BOE", "\x1BOH", "\x1BOF", "\x1B[5~", "\x1B[6~", "\x1B[2~",
        "\x1B[3~"}},
      {"xterm-kitty",
       {"\x1BOD", "\x1BOC", "\x1BOA", "\x1BOB", "\x1BOE", "\x1BOH", "\x1BOF", "\x1B[5~", "\x1B[6~", "\x1B[2~",
        "\x1B[3~"}},
      {"rxvt-unicode-256color",
       {"\x1BOt", "\x1BOv", "\x1BOx", "\x1BOr", "\x1BOu", "\x1BOw", "\x1BOq", "\x1BOy", "\x1BOs", "\x1BOp", "\x1BOn"}},
      {"mlterm",
       {"\x1BOt", "\x1BOv", "\x1BOx", "\x1BOr", "\x1BOu", "\x1BOw", "\x1BOq", "\x1BOy", "\x1BOs", "\x1BOp", "\x1BOn"}},
      {"st-256color",
       {"\x1BOt", "\x1BOv", "\x1BOx", "\x1BOr", "\x1B[E", "\x1B[1~", "\x1B[4~", "\x1B[5~", "\x1B[6~", "\x1B[2~",
        "\x1B[3~"}},
      {"Eterm",
       {"\x1B[D", "\x1B[C", "\x1B[A", "\x1B[B", "\x1BOu", "\x1B[7~", "\x1B[8~", "\x1B[5~", "\x1B[6~", "\x1B[2~",
        "\x1B[3~"}},
      // Eterm again, once NumLock has been switched on and off.
      {"Eterm",
       {"\x1BOt", "\x1BOv", "\x1BOx", "\x1BOr", "\x1BOu", "\x1BOw", "\x1BOq", "\x1BOy", "\x1BOs", "\x1BOp", "\x1BOn"}},
  };
  const std::array<Key, 11> want = {left, right, up, down, five, home, end, pgUp, pgDn, ins, del};
  for (const auto& c : cases) {
    KeyDecoder d;
    for (const auto& [sequence, key] : describedKeys(describedAs({}), c.term)) d.addSequence(sequence, key);
    for (size_t i = 0; i < want.size(); ++i) {
      d.feedAll(c.sent[i]);
      d.flush();
      EXPECT_EQ(d.next(), want[i]) << c.term << " " << c.sent[i] + 1;
      EXPECT_FALSE(d.hasKey()) << c.term << " " << c.sent[i] + 1;
    }
  }
}

// zutty sends the keypad's codes with NumLock off (its digits with it on) but
// calls itself xterm-256color, whose xterm sends those codes for the digits
// (with its numLock resource off): the codes are read as xterm's.
TEST(DescribedKeys, KeypadCodesUnderXtermsNameAreDigits) {
  KeyDecoder d;
  for (const auto& [sequence, key] : describedKeys(describedAs({}), "xterm-256color")) d.addSequence(sequence, key);
  d.feedAll("\x1BOt\x1BOu\x1BOx\x1BOp\x1BOn");
  std::string typed;
  while (auto k = d.next()) typed += k->text();
  EXPECT_EQ(typed, "4580.");
}

// st outside keypad transmit mode sends forms of its own; ESC [ P is F1 elsewhere.
TEST(DescribedKeys, StsOtherFormsCountForStAlone) {
  terminfo::Description st = describedAs({{"kdch1", "\x1B[3~"}});
  struct Case {
    const char* term;
    bool stForms;
  } cases[] = {{"st-256color", true}, {"st", true}, {"xterm", false}, {"stv52", false}, {"linux", false}};
  for (const auto& c : cases) {
    auto keys = describedKeys(st, c.term);
    auto has = [&](const std::string& seq, std::uint8_t scan) {
      return std::find(keys.begin(), keys.end(), std::pair(seq, Key::extended(scan))) != keys.end();
    };
    EXPECT_TRUE(has("\x1B[3~", kDel)) << c.term;
    EXPECT_EQ(has("\x1B[P", kDel), c.stForms) << c.term;
    EXPECT_EQ(has("\x1B[4h", kIns), c.stForms) << c.term;
    EXPECT_EQ(has("\x1B[J", kCtrlEnd), c.stForms) << c.term;
  }
}

}  // namespace
}  // namespace qz
