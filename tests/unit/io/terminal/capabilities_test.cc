// What is built from a description, with descriptions written here: each row
// is one terminal's quirk, and no installed description is needed.
#include "io/terminal/capabilities.h"

#include <gtest/gtest.h>

#include "io/console/described_keys.h"
#include "io/console/keys.h"

namespace qz {
namespace {

terminfo::Description describedAs(std::map<std::string, std::string, std::less<>> strings) {
  terminfo::Description d;
  d.strings = std::move(strings);
  return d;
}

const std::string kCup = "\x1B[%i%p1%d;%p2%dH";

TEST(Capabilities, CursorShapes) {
  struct Case {
    const char* why;
    const char* term;
    std::map<std::string, std::string, std::less<>> strings;
    bool shown;
    std::string underline, halfBlock, reset;
  } cases[] = {
      {"Ss takes DECSCUSR's numbers; 0 is the user's own shape",
       "xterm",
       {{"cup", kCup}, {"Ss", "\x1B[%p1%d q"}, {"Se", "\x1B[2 q"}},
       true,
       "\x1B[3 q",
       "\x1B[1 q",
       "\x1B[0 q"},
      {"the Linux console has its own, whatever the description says",
       "linux-16color",
       {{"cup", kCup}},
       true,
       "\x1B[?2c",
       "\x1B[?4c",
       "\x1B[?0c"},
      {"no Ss: no shapes, and Se only to hand back",
       "vt220",
       {{"cup", kCup}, {"Se", "\x1B[2 q"}},
       false,
       "",
       "",
       "\x1B[2 q"},
      {"neither", "vt100", {{"cup", kCup}}, false, "", "", ""},
  };
  for (const auto& c : cases) {
    TermCaps caps = capabilitiesOf(describedAs(c.strings), c.term, asciiGlyphs());
    ASSERT_EQ(static_cast<bool>(caps.shape), c.shown) << c.why;
    if (c.shown) {
      EXPECT_EQ(caps.shape(CursorShape::Underline), c.underline) << c.why;
      EXPECT_EQ(caps.shape(CursorShape::HalfBlock), c.halfBlock) << c.why;
    }
    EXPECT_EQ(caps.resetShape, c.reset) << c.why;
  }
}

TEST(Capabilities, ClearingAndMoving) {
  const std::string home = "\x1B[1;1H";
  std::string blanks;
  for (int r = 1; r <= 25; ++r) blanks += "\x1B[" + std::to_string(r) + ";1H" + std::string(79, ' ');
  struct Case {
    const char* why;
    std::map<std::string, std::string, std::less<>> strings;
    std::string clear, moveTo2x3;
  } cases[] = {
      {"its own clear; the padding a movement is given back with is taken out",
       {{"cup", kCup + "$<5>"}, {"clear", "\x1B[H\x1B[J"}},
       "\x1B[H\x1B[J",
       "\x1B[2;3H"},
      {"no clear: home, clear to the end, home",
       {{"cup", kCup}, {"ed", "\x1B[J"}},
       home + "\x1B[J" + home,
       "\x1B[2;3H"},
      {"no clear and no ed: every row blanked", {{"cup", kCup}}, home + blanks + home, "\x1B[2;3H"},
      {"a cup of its own form", {{"cup", "\x1B=%p1%' '%+%c%p2%' '%+%c"}, {"clear", "\x0C"}}, "\x0C", "\x1B=!\""},
  };
  for (const auto& c : cases) {
    TermCaps caps = capabilitiesOf(describedAs(c.strings), "vt100", asciiGlyphs());
    EXPECT_EQ(caps.clear, c.clear) << c.why;
    EXPECT_EQ(caps.moveTo(2, 3), c.moveTo2x3) << c.why;
  }
}

TEST(Capabilities, ADescribedTerminalGetsNoneOfXtermsStringsItLacks) {
  TermCaps caps = capabilitiesOf(describedAs({{"cup", kCup}, {"acsc", "qqxx"}}), "vt52", asciiGlyphs());
  EXPECT_EQ(caps.hideCursor, "");
  EXPECT_EQ(caps.showCursor, "");
  EXPECT_EQ(caps.enableAcs, "");
  EXPECT_TRUE(caps.acs.empty()) << "line-drawing letters without a way to switch to them are no use";
  EXPECT_EQ(caps.bell, "\x07");

  TermCaps drawn = capabilitiesOf(
      describedAs({{"cup", kCup}, {"acsc", "qqxx"}, {"smacs", "\x0E"}, {"rmacs", "\x0F"}, {"enacs", "\x1B)0"}}),
      "vt100", asciiGlyphs());
  EXPECT_EQ(drawn.acs, (std::map<char, char>{{'q', 'q'}, {'x', 'x'}}));
  EXPECT_EQ(drawn.acsOn, "\x0E");
  EXPECT_EQ(drawn.enableAcs, "\x1B)0");
}

TEST(DescribedKeys, OnlyEscapeSequencesAreTaken) {
  auto keys = describedKeys(describedAs(
      {{"kdch1", "\x7F"}, {"kich1", "\x1B[2~"}, {"kEND5", "\x1B[1;5F"}, {"kf12", "\x1B[24~"}, {"kf1", "\x1B"}}));
  std::vector<std::pair<std::string, std::uint8_t>> expected = {
      {"\x1B[2~", kIns}, {"\x1B[1;5F", kCtrlEnd}, {"\x1B[24~", kF12}};
  EXPECT_EQ(keys, expected) << "a Del sent as DEL is the editor's own key, and a lone ESC is Esc";
}

}  // namespace
}  // namespace qz
