#include "io/console/renderer.h"

#include <gtest/gtest.h>

#include <functional>

namespace qz {
namespace {

TEST(Renderer, FirstFrameClearsThenDrawsOnlyTheText) {
  Screen s;
  Renderer r(xtermCaps());
  s.place(3, 5);
  s.writeText("Hi");
  std::string out = r.frame(s, 25, 80);
  EXPECT_EQ(out, "\x1B(B\x1B[m\x1B[H\x1B[2J\x1B[?25l\x1B[3;5HHi");
  EXPECT_EQ(r.frame(s, 25, 80), "") << "nothing changed, nothing sent";
}

// Terminals clear with the colours set last, and an earlier program (or one run
// while this one was stopped) may have left some: each clear comes after sgr0.
TEST(Renderer, EveryClearComesAfterTheAttributesAreReset) {
  TermCaps caps = xtermCaps();
  caps.resetAttributes = "<sgr0>";
  caps.clear = "<clear>";
  Screen s;
  s.writeText("menu");
  Renderer r(caps);
  struct Step {
    const char* why;
    std::function<std::string()> bytes;
  } steps[] = {
      {"the first frame", [&] { return r.frame(s, 25, 80); }},
      {"after a resume",
       [&] {
         r.invalidate();
         return r.frame(s, 25, 80);
       }},
      {"the small window's notice", [&] { return r.frame(s, 24, 80); }},
      {"large enough again", [&] { return r.frame(s, 25, 80); }},
      {"the last screen in a small window", [&] { return r.leave(s, 24, 80); }},
  };
  for (const auto& step : steps) {
    std::string out = step.bytes();
    size_t clear = out.find("<clear>");
    ASSERT_NE(clear, std::string::npos) << step.why << ": " << out;
    EXPECT_EQ(out.rfind("<sgr0>", clear), clear - 6) << step.why << ": " << out;
    EXPECT_EQ(out.find("<clear>", clear + 1), std::string::npos) << step.why;
  }
}

TEST(Renderer, TypingAtTheEndOfAReplyCostsOneBytePerCharacter) {
  Screen s;
  Renderer r(xtermCaps());
  s.place(1, 1);
  s.writeText("Name: ");
  s.setCursorVisible(true);
  r.frame(s, 25, 80);
  for (char c : std::string("abcdefgh")) {
    s.putGlyph(1, s.cursor().col, static_cast<std::uint8_t>(c));
    s.place(1, s.cursor().col + 1);
    EXPECT_EQ(r.frame(s, 25, 80), std::string(1, c));
  }
}

TEST(Renderer, GlyphsOfCodePage437InUtf8) {
  Screen s;
  Renderer r(xtermCaps());
  s.writeText("\xC9\xCD\x10\x01");
  std::string out = r.frame(s, 25, 80);
  EXPECT_NE(out.find("\u2554\u2550\u25BA\u263A"), std::string::npos);
}

TEST(Renderer, NoDataByteReachesTheTerminalAsAControlByte) {
  for (bool utf8 : {true, false}) {
    Screen s;
    Renderer r(xtermCaps(utf8));
    for (int b = 0; b < 256; ++b) s.putGlyph(b / 80 + 1, b % 80 + 1, static_cast<std::uint8_t>(b));
    std::string out = r.frame(s, 25, 80);
    // Only escape sequences the renderer made may hold ESC; strip them and look.
    std::string text;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '\x1B') {
        while (i < out.size() && !(out[i] >= '@' && out[i] <= '~' && out[i] != '[')) ++i;
        continue;
      }
      text += out[i];
    }
    for (char c : text) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << int(c);
    if (!utf8) {
      for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "ASCII only outside UTF-8";
    }
  }
}

TEST(Renderer, WithoutUtf8BoxesUseTheLineDrawingSet) {
  Screen s;
  Renderer r(xtermCaps(false));
  s.writeText("\xC9\xCD\xBB A\x10\x82");
  std::string out = r.frame(s, 25, 80);
  EXPECT_NE(out.find("\x1B(0lqk\x1B(B A>e"), std::string::npos) << out;
}

TEST(Renderer, CursorShapeFollowsTheModeAndIsResetOnLeaving) {
  Screen s;
  Renderer r(xtermCaps());
  s.setCursorVisible(true);
  EXPECT_NE(r.frame(s, 25, 80).find("\x1B[3 q"), std::string::npos);
  s.setCursorShape(CursorShape::HalfBlock);
  EXPECT_EQ(r.frame(s, 25, 80), "\x1B[1 q");
  std::string out = r.leave(s, 25, 80);
  EXPECT_NE(out.find("\x1B[0 q"), std::string::npos);
  EXPECT_NE(out.find("\x1B[?25h"), std::string::npos);
}

// Showing the cursor resets its shape on some terminals (the Linux console),
// so the shape follows every show.
TEST(Renderer, TheShapeIsSentAgainEachTimeTheCursorIsShown) {
  Screen s;
  Renderer r(xtermCaps());
  s.setCursorVisible(true);
  r.frame(s, 25, 80);
  s.setCursorVisible(false);
  r.frame(s, 25, 80);
  s.setCursorVisible(true);
  std::string out = r.frame(s, 25, 80);
  size_t shown = out.find("\x1B[?25h");
  ASSERT_NE(shown, std::string::npos);
  EXPECT_NE(out.find("\x1B[3 q", shown), std::string::npos) << "the shape after the show";
}

// The keypad sends the described keys only in transmit mode: on from the first
// frame, small or full, off on every road out, and on again after a resume.
TEST(Renderer, TheKeypadIsInTransmitModeWhileTheScreenIsShown) {
  TermCaps caps = xtermCaps();
  caps.keypadOn = "<smkx>";
  caps.keypadOff = "<rmkx>";
  for (int rows : {25, 10}) {
    Screen s;
    s.writeText("menu");
    Renderer r(caps);
    std::string first = r.frame(s, rows, 80);
    EXPECT_EQ(first.rfind("<smkx>", 0), 0u) << rows << " rows: before anything else";
    EXPECT_EQ(r.frame(s, rows, 80).find("<smkx>"), std::string::npos) << "once";
    std::string left = r.leave(s, rows, 80);
    EXPECT_NE(left.find("<rmkx>"), std::string::npos) << rows << " rows";
    EXPECT_NE(r.emergencyLeave(s, rows).find("<rmkx>"), std::string::npos) << "a crash too";
    r.invalidate();  // resumed
    EXPECT_EQ(r.frame(s, rows, 80).rfind("<smkx>", 0), 0u) << rows << " rows: again after a resume";
  }
}

TEST(Renderer, LeavingPutsTheCursorBelowTheLastText) {
  Screen s;
  Renderer r(xtermCaps());
  s.place(16, 1);
  s.writeText("x");
  r.frame(s, 25, 80);
  EXPECT_NE(r.leave(s, 25, 80).find("\x1B[17;1H"), std::string::npos);
}

TEST(Renderer, SmallWindowShowsANoticeThenTheWholeScreenWhenLargeEnough) {
  Screen s;
  Renderer r(xtermCaps());
  s.writeText("menu");
  std::string small = r.frame(s, 24, 80);
  EXPECT_NE(small.find(kSmallWindowNotice), std::string::npos);
  EXPECT_EQ(r.frame(s, 24, 80), "") << "the notice stays up without being sent again";
  std::string big = r.frame(s, 30, 100);
  EXPECT_EQ(big.substr(0, 13), "\x1B(B\x1B[m\x1B[H\x1B[2J");
  EXPECT_NE(big.find("menu"), std::string::npos);
}

TEST(Renderer, ASmallWindowStillShowsWhatAwaitsAnAnswer) {
  Screen s;
  Renderer r(xtermCaps());
  for (int row = 1; row <= 19; ++row) s.writeLine("line " + std::to_string(row));
  s.writeLine("Enter Download Directory for this file: C:\\DL");
  s.writeText("Enter cmd filename: ab*Break*");
  s.lineEnd();
  s.writeText("Hit any key to return to system");
  s.setCursorVisible(true);
  std::string small = r.frame(s, 10, 40);
  EXPECT_NE(small.find("Please make this window at least 80 col"), std::string::npos) << "cut to 40 columns";
  EXPECT_NE(small.find("Enter cmd filename: ab*Break*"), std::string::npos);
  EXPECT_NE(small.find("Hit any key to return to system"), std::string::npos);
  EXPECT_NE(small.find("for this file: "), std::string::npos);
  EXPECT_EQ(small.find("C:\\DL"), std::string::npos) << "nothing past column 40";
  EXPECT_EQ(small.find("line 13"), std::string::npos) << "only the last rows that fit";
  EXPECT_NE(small.find("line 14"), std::string::npos);
  EXPECT_NE(small.find("\x1B[?25l"), std::string::npos) << "the cursor is hidden while the notice is up";
  EXPECT_EQ(small.find("\x1B[?25h"), std::string::npos);

  std::string last = r.leave(s, 10, 40);
  EXPECT_EQ(last.find(kSmallWindowNotice), std::string::npos) << "at exit, the screen itself";
  EXPECT_NE(last.find("Hit any key to return to system"), std::string::npos);
  EXPECT_NE(last.find("\x1B[?25h"), std::string::npos);
  EXPECT_EQ(last.substr(last.size() - 2), "\r\n");
}

TEST(Renderer, BeepRingsTheBell) {
  Screen s;
  Renderer r(xtermCaps());
  r.frame(s, 25, 80);
  s.beep();
  EXPECT_EQ(r.frame(s, 25, 80), "\x07");
  EXPECT_EQ(r.frame(s, 25, 80), "");
}

}  // namespace
}  // namespace qz
