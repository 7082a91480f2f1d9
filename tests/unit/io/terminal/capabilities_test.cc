// What is built from a description, with descriptions written here: each row
// is one terminal's quirk, and no installed description is needed.
#include "io/terminal/capabilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "described_as.h"
#include "io/terminal/screen_capabilities.h"

namespace qz {
namespace {

using test::describedAs;

// The ANSI cursor movement as a terminfo string. %i adds one to both parameters, which count from
// 0, and %p1%d and %p2%d write row and column in decimal: parameters 1 and 2 give "\x1B[2;3H",
// which is moveTo(2, 3), counted from 1.
const std::string kCup = "\x1B[%i%p1%d;%p2%dH";

// The shapes depend on the terminal type, the multiplexer around it, the family and the strings Ss
// and Se, and each row sets one such mix. Inside GNU screen the sequences are wrapped in ESC P and
// ESC \, a device control string that screen hands to its own terminal unread. A multiplexer's row
// wins over the family, as the two rows with VTE inside one show.
TEST(Capabilities, CursorShapes) {
  using enum Multiplexer;
  // In DECSCUSR 1 is a blinking block and 3 a blinking underline; the half block of the editor is
  // thus asked for as a block.
  const std::string ss = "\x1B[%p1%d q";
  struct Case {
    const char* why;
    const char* term;
    Multiplexer via;
    std::map<std::string, std::string, std::less<>> strings;
    // Whether the capabilities offer shapes at all. If not, the two shape strings of the row
    // aren't compared, but the reset string still is: a description can have Se without Ss.
    bool shown;
    std::string underline, halfBlock, reset;
    // Last and with a default, so that rows for terminals of no special family can leave it out.
    Family family = Family::Other;
  } cases[] = {
      {"Ss takes DECSCUSR's numbers; Se gives the terminal's shape back",
       "xterm",
       None,
       {{"cup", kCup}, {"Ss", ss}, {"Se", "\x1B[2 q"}},
       true,
       "\x1B[3 q",
       "\x1B[1 q",
       "\x1B[2 q"},
      {"Ss without Se: Ss with 0, the terminal's default",
       "xterm",
       None,
       {{"cup", kCup}, {"Ss", ss}},
       true,
       "\x1B[3 q",
       "\x1B[1 q",
       "\x1B[0 q"},
      {"the Linux console has its own, whatever the description says",
       "linux-16color",
       None,
       {{"cup", kCup}},
       true,
       "\x1B[?2c",
       "\x1B[?4c",
       "\x1B[?0c"},
      {"no Ss: no shapes, and Se only to hand back",
       "vt220",
       None,
       {{"cup", kCup}, {"Se", "\x1B[2 q"}},
       false,
       "",
       "",
       "\x1B[2 q"},
      {"neither", "vt100", None, {{"cup", kCup}}, false, "", "", ""},
      {"kitty's own description has no Ss, kitty takes DECSCUSR",
       "xterm-kitty",
       None,
       {{"cup", kCup}},
       true,
       "\x1B[3 q",
       "\x1B[1 q",
       "\x1B[0 q"},
      {"rxvt-unicode takes DECSCUSR, and 0 blinks there: back to the steady block",
       "rxvt-unicode-256color",
       None,
       {{"cup", kCup}},
       true,
       "\x1B[3 q",
       "\x1B[1 q",
       "\x1B[2 q"},
      {"mlterm likewise", "mlterm", None, {{"cup", kCup}}, true, "\x1B[3 q", "\x1B[1 q", "\x1B[2 q"},
      {"tmux passes DECSCUSR on, whatever its TERM",
       "screen",
       Tmux,
       {{"cup", kCup}},
       true,
       "\x1B[3 q",
       "\x1B[1 q",
       "\x1B[0 q"},
      {"GNU screen gets it through to its terminal",
       "screen.xterm-256color",
       Screen,
       {{"cup", kCup}},
       true,
       "\x1BP\x1B[3 q\x1B\\",
       "\x1BP\x1B[1 q\x1B\\",
       "\x1BP\x1B[0 q\x1B\\"},
      {"a terminal in screen that screen does not describe is left alone",
       "vt100",
       Screen,
       {{"cup", kCup}},
       false,
       "",
       "",
       ""},
      {"VTE takes 0 as its user's own shape: that, not xterm's Se",
       "xterm-256color",
       None,
       {{"cup", kCup}, {"Ss", ss}, {"Se", "\x1B[2 q"}},
       true,
       "\x1B[3 q",
       "\x1B[1 q",
       "\x1B[0 q",
       Family::Vte},
      {"nor vte's own Se, a blinking block",
       "vte-256color",
       None,
       {{"cup", kCup}, {"Ss", ss}, {"Se", "\x1B[1 q"}},
       true,
       "\x1B[3 q",
       "\x1B[1 q",
       "\x1B[0 q",
       Family::Vte},
      {"VTE through tmux: tmux's row",
       "tmux-256color",
       Tmux,
       {{"cup", kCup}},
       true,
       "\x1B[3 q",
       "\x1B[1 q",
       "\x1B[0 q",
       Family::Vte},
      {"VTE through GNU screen: screen's row",
       "screen.xterm-256color",
       Screen,
       {{"cup", kCup}},
       true,
       "\x1BP\x1B[3 q\x1B\\",
       "\x1BP\x1B[1 q\x1B\\",
       "\x1BP\x1B[0 q\x1B\\",
       Family::Vte},
      {"a type that cannot show the shapes is sent none, VTE or not",
       "vt100",
       None,
       {{"cup", kCup}, {"Se", "\x1B[2 q"}},
       false,
       "",
       "",
       "\x1B[2 q",
       Family::Vte},
  };
  for (const auto& c : cases) {
    TermCaps caps = capabilitiesOf(describedAs(c.strings), c.term, c.via, asciiGlyphs(), c.family);
    // An assertion that leaves the test, because the calls below need a shape function that is
    // set.
    ASSERT_EQ(static_cast<bool>(caps.shape), c.shown) << c.why;
    if (c.shown) {
      EXPECT_EQ(caps.shape(CursorShape::Underline), c.underline) << c.why;
      EXPECT_EQ(caps.shape(CursorShape::HalfBlock), c.halfBlock) << c.why;
    }
    EXPECT_EQ(caps.resetShape, c.reset) << c.why;
  }
}

// The strings are passed on as the description has them. Where it has none, or there is no
// description, both stay empty and the keypad is left as it is.
TEST(Capabilities, TheKeypadIsSwitchedAsDescribed) {
  TermCaps st = capabilitiesOf(describedAs({{"cup", kCup}, {"smkx", "\x1B[?1h\x1B="}, {"rmkx", "\x1B[?1l\x1B>"}}),
                               "st-256color", Multiplexer::None, asciiGlyphs());
  EXPECT_EQ(st.keypadOn, "\x1B[?1h\x1B=");
  EXPECT_EQ(st.keypadOff, "\x1B[?1l\x1B>");
  TermCaps plain = capabilitiesOf(describedAs({{"cup", kCup}}), "vt52", Multiplexer::None, asciiGlyphs());
  // The two joined are empty exactly when both are.
  EXPECT_EQ(plain.keypadOn + plain.keypadOff, "");
  EXPECT_EQ(xtermCaps().keypadOn + xtermCaps().keypadOff, "") << "a type without a description is not switched";
}

TEST(Capabilities, ClearingAndMoving) {
  const std::string home = "\x1B[1;1H";
  std::string blanks;
  // The blanks stop at column 79: a character in the last column can make a terminal wrap, and on
  // the bottom row scroll.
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
  // The last row's cup has no %i: it adds a blank's code, 32, to each parameter and sends the sum
  // as a character. moveTo(2, 3) passes 1 and 2, so the result ends in 33 and 34, which are ! and
  // the double quote.
  for (const auto& c : cases) {
    TermCaps caps = capabilitiesOf(describedAs(c.strings), "vt100", Multiplexer::None, asciiGlyphs());
    EXPECT_EQ(caps.clear, c.clear) << c.why;
    EXPECT_EQ(caps.moveTo(2, 3), c.moveTo2x3) << c.why;
  }
}

// The ANSI movement is made without the terminfo interpreter: the same bytes
// it would give, everywhere on the screen.
TEST(Capabilities, TheAnsiMovementIsTheDescriptionsOwn) {
  TermCaps ansi = capabilitiesOf(describedAs({{"cup", kCup}}), "xterm", Multiplexer::None, asciiGlyphs());
  // The padding makes this cup a different string with the same meaning. Since padding is taken
  // out of a movement, both have to give the same bytes.
  TermCaps padded = capabilitiesOf(describedAs({{"cup", kCup + "$<0>"}}), "xterm", Multiplexer::None, asciiGlyphs());
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(ansi.moveTo(r, c), padded.moveTo(r, c)) << r << ";" << c;
      // Comparing the two with each other would miss an error they share, so the bytes are also
      // spelled out.
      ASSERT_EQ(ansi.moveTo(r, c), "\x1B[" + std::to_string(r) + ";" + std::to_string(c) + "H");
    }
  }
}

// A description that was found is taken at its word: what it lacks stays empty and isn't filled in
// from xterm, since the terminal might print such bytes as text. The bell is the exception, with
// the plain BEL character as its fallback.
TEST(Capabilities, ADescribedTerminalGetsNoneOfXtermsStringsItLacks) {
  TermCaps caps =
      capabilitiesOf(describedAs({{"cup", kCup}, {"acsc", "qqxx"}}), "vt52", Multiplexer::None, asciiGlyphs());
  EXPECT_EQ(caps.hideCursor, "");
  EXPECT_EQ(caps.showCursor, "");
  EXPECT_EQ(caps.enableAcs, "");
  EXPECT_TRUE(caps.acs.empty()) << "line-drawing letters without a way to switch to them are no use";
  EXPECT_EQ(caps.bell, "\x07");

  // With smacs and rmacs present the same acsc is used. It is read in pairs, the standard letter
  // for a line piece and then the character this terminal wants for it, so "qqxx" gives two
  // entries.
  TermCaps drawn = capabilitiesOf(
      describedAs({{"cup", kCup}, {"acsc", "qqxx"}, {"smacs", "\x0E"}, {"rmacs", "\x0F"}, {"enacs", "\x1B)0"}}),
      "vt100", Multiplexer::None, asciiGlyphs());
  EXPECT_EQ(drawn.acs, (std::map<char, char>{{'q', 'q'}, {'x', 'x'}}));
  EXPECT_EQ(drawn.acsOn, "\x0E");
  EXPECT_EQ(drawn.enableAcs, "\x1B)0");
}

// An empty refusal means the terminal is accepted. That holds without any description, and for a
// generic type that has no cup. Hard copy is refused even with a cup, and tty33, which lacks one
// too, gets the printer's message: hard copy goes before the missing movement.
TEST(Capabilities, PrintersAndTypesThatCannotMoveTheCursorAreRefused) {
  // Builds a bare description from two flags and, if asked, a cup. Without it the name is absent
  // from the map, not present and empty.
  auto with = [](bool hc, bool gn, bool cup) {
    terminfo::Description d;
    d.hardCopy = hc;
    d.generic = gn;
    if (cup) d.strings["cup"] = kCup;
    return std::optional(d);
  };
  struct Case {
    const char* term;
    std::optional<terminfo::Description> d;
    std::string refusal;
  } cases[] = {
      {"xterm", with(false, false, true), ""},
      {"qz-none", std::nullopt, ""},
      {"unknown", with(false, true, false), ""},
      {"dumb", with(false, false, false),
       "qz: the terminal type \"dumb\" cannot move the cursor (its description has no cup); use a terminal that "
       "can, such as xterm"},
      {"tty33", with(true, false, false),
       "qz: the terminal type \"tty33\" is a printer (hard copy) and cannot show a screen; use a terminal, such as "
       "xterm"},
      {"dumb-emacs-ansi", with(true, false, true),
       "qz: the terminal type \"dumb-emacs-ansi\" is a printer (hard copy) and cannot show a screen; use a terminal, "
       "such as xterm"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusalOf(c.d, c.term, "qz"), c.refusal) << c.term;
}

// Every string the capabilities ask for is one the reader reads: a name
// misspelt or left out of the reader's lists would be "" on every terminal.
TEST(Capabilities, AskOnlyForTheStringsTheReaderReads) {
  // Asking for a name outside the reader's lists throws, also when the description is empty. The
  // loop below relies on this: a wrong name shows as an exception there, not as an empty string.
  EXPECT_THROW((void)describedAs({}).get("civi"), std::logic_error);
  std::map<std::string, std::string, std::less<>> every;
  // Both lists get a dummy value for each name; the row edits take a count, so theirs has a
  // parameter.
  for (const char* name : terminfo::kScreenNames) every[name] = "\x1B[?9z";
  for (const char* name : terminfo::kRowEdits) every[name] = "\x1B[%p1%dz";
  // Set after the loops, which would otherwise overwrite them: the movement and the line-drawing
  // pairs need values of a real form.
  every["cup"] = kCup;
  every["acsc"] = "qqxx";
  for (const char* term : {"xterm", "linux", "screen", "vt100"}) {
    // With all strings there and then with cup alone, because a missing string sends the builder
    // to its fallbacks, which may ask for other names. The terminal types do the same for the
    // special cases tied to a name.
    for (bool full : {true, false}) {
      auto strings = full ? every : std::map<std::string, std::string, std::less<>>{{"cup", kCup}};
      EXPECT_NO_THROW(capabilitiesOf(describedAs(strings), term, Multiplexer::None, asciiGlyphs())) << term;
    }
  }
}

}  // namespace
}  // namespace qz
