/*
 * Checks the exact bytes a Renderer produces for a Screen, from the first clear to the strings
 * sent on leaving. A test changes the screen, calls frame() with the window's size and inspects
 * the returned string; no terminal is involved. The renderer remembers what it sent, so the order
 * of calls matters: many tests make a first frame just to set the baseline, and a frame with
 * nothing new must be empty. invalidate() drops that memory, while leave() and emergencyLeave()
 * give the closing bytes. Windows smaller than 80x25 get a notice and as much of the screen as
 * fits.
 */
#include "io/console/renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace qz {
namespace {

// The expected string selects ASCII, resets attributes, homes, clears, hides the cursor, then
// moves once and writes. Blank cells cost nothing because the clear has already made them blank.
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
  // Readable markers replace the real strings so that a search cannot match part of some other
  // sequence.
  TermCaps caps = xtermCaps();
  caps.resetAttributes = "<sgr0>";
  caps.clear = "<clear>";
  Screen s;
  s.writeText("menu");
  Renderer r(caps);
  // The steps are functions because they share one renderer and must run in this order: each
  // starts from the state the previous one left, such as the notice being up before the window
  // grows again.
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
    // rfind looks backwards from the clear, and "<sgr0>" is six characters long, so a result of
    // clear - 6 means the reset comes directly before it with nothing in between.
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
    // Drawing the glyph and then moving the cursor is what typing does to the model. The
    // terminal's cursor is already on that cell and advances by itself, so no motion is needed.
    s.putGlyph(1, s.cursor().col, static_cast<std::uint8_t>(c));
    s.place(1, s.cursor().col + 1);
    EXPECT_EQ(r.frame(s, 25, 80), std::string(1, c));
  }
}

TEST(Renderer, GlyphsOfCodePage437InUtf8) {
  Screen s;
  Renderer r(xtermCaps());
  // The last two bytes are control codes if sent as they are; on the code page they are the glyphs
  // U+25BA and U+263A, which must be sent instead.
  s.writeText("\xC9\xCD\x10\x01");
  std::string out = r.frame(s, 25, 80);
  EXPECT_NE(out.find("\u2554\u2550\u25BA\u263A"), std::string::npos);
}

TEST(Renderer, NoDataByteReachesTheTerminalAsAControlByte) {
  for (bool utf8 : {true, false}) {
    Screen s;
    Renderer r(xtermCaps(utf8));
    // Puts every byte value on the screen, 80 to a row: 255 lands on row 4, column 16.
    for (int b = 0; b < 256; ++b) s.putGlyph(b / 80 + 1, b % 80 + 1, static_cast<std::uint8_t>(b));
    std::string out = r.frame(s, 25, 80);
    // Only escape sequences the renderer made may hold ESC; strip them and look.
    std::string text;
    // A sequence ends at a byte from '@' to '~'. '[' lies in that range but opens a sequence, so
    // it is excluded; otherwise the parameters after it would be taken for text.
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
  // The three box bytes become l, q and k between the switch to the line-drawing set and the
  // switch back to ASCII. Glyphs with no counterpart there get a similar ASCII character: 0x10
  // gives '>' and 0x82, an accented e, gives 'e'.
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
  // A new shape alone sends its own string and nothing else, neither a motion nor another show.
  EXPECT_EQ(r.frame(s, 25, 80), "\x1B[1 q");
  // Leaving returns the shape to the terminal's default with parameter 0 and makes the cursor
  // visible.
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
  // The hidden state needs a frame of its own; without it the renderer would see no change and
  // have no show to send.
  s.setCursorVisible(false);
  r.frame(s, 25, 80);
  s.setCursorVisible(true);
  std::string out = r.frame(s, 25, 80);
  size_t shown = out.find("\x1B[?25h");
  ASSERT_NE(shown, std::string::npos);
  // The search starts at the show, so a shape sent before it does not count.
  EXPECT_NE(out.find("\x1B[3 q", shown), std::string::npos) << "the shape after the show";
}

// The keypad sends the described keys only in transmit mode: on from the first
// frame, small or full, off on every road out, and on again after a resume.
TEST(Renderer, TheKeypadIsInTransmitModeWhileTheScreenIsShown) {
  TermCaps caps = xtermCaps();
  caps.keypadOn = "<smkx>";
  caps.keypadOff = "<rmkx>";
  // 25 rows take the full drawing path and 10 the notice, and the keypad must be handled alike in
  // both.
  for (int rows : {25, 10}) {
    Screen s;
    s.writeText("menu");
    Renderer r(caps);
    std::string first = r.frame(s, rows, 80);
    // rfind with position 0 can match at the very start alone, so this asks whether the frame
    // begins with the marker.
    EXPECT_EQ(first.rfind("<smkx>", 0), 0u) << rows << " rows: before anything else";
    EXPECT_EQ(r.frame(s, rows, 80).find("<smkx>"), std::string::npos) << "once";
    std::string left = r.leave(s, rows, 80);
    EXPECT_NE(left.find("<rmkx>"), std::string::npos) << rows << " rows";
    // leave() has already turned the keypad off here, yet the emergency path must send the string
    // again.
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
  // The text is on row 16, so the cursor goes to the start of row 17, where later output does not
  // overwrite it.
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
  // The four strings that reset and clear are 3 + 3 + 3 + 4 = 13 bytes: growing the window starts
  // from an empty terminal, as a first frame does.
  EXPECT_EQ(big.substr(0, 13), "\x1B(B\x1B[m\x1B[H\x1B[2J");
  EXPECT_NE(big.find("menu"), std::string::npos);
}

TEST(Renderer, ASmallWindowStillShowsWhatAwaitsAnAnswer) {
  Screen s;
  Renderer r(xtermCaps());
  // Together with the lines below this fills rows 1 to 22. The notice takes one of the window's
  // ten rows, leaving nine for the screen's last rows, 14 to 22.
  for (int row = 1; row <= 19; ++row) s.writeLine("line " + std::to_string(row));
  // The text up to and including the blank after the colon is exactly 40 characters, so the
  // directory starts in column 41 and is cut off.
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
  // Ending on a new line lets whatever is printed next start on a row of its own.
  EXPECT_EQ(last.substr(last.size() - 2), "\r\n");
}

// Plays what a window of rows x cols is sent, with the cursor moves xterm's
// description gives, and fails on any character that would land outside it
// and on a new line that would scroll what was drawn.
void expectInside(const std::string& out, int rows, int cols, const std::string& what) {
  int row = 1, col = 1;
  // New lines are allowed to run past the last row until a character has been drawn, since there
  // is nothing yet to lose by scrolling.
  bool drawn = false;
  for (size_t i = 0; i < out.size(); ++i) {
    char c = out[i];
    if (c == '\x1B') {
      if (i + 1 < out.size() && out[i + 1] == '[') {
        size_t j = i + 2;
        while (j < out.size() && !(out[j] >= '@' && out[j] <= '~')) ++j;
        std::string params = out.substr(i + 2, j - i - 2);
        if (j < out.size() && out[j] == 'H') {
          row = col = 1;
          // A bare H keeps the 1;1 set just above.
          if (!params.empty()) std::sscanf(params.c_str(), "%d;%d", &row, &col);
        }
        // Stops on the final byte, and the loop's own increment then steps past it. The
        // character-set strings below work the same way: two here and one from the loop make their
        // three bytes.
        i = j;
      } else {
        i += (i + 1 < out.size() && (out[i + 1] == '(' || out[i + 1] == ')')) ? 2 : 1;
      }
    } else if (c == '\r') {
      col = 1;
    } else if (c == '\n') {
      ++row;
      EXPECT_FALSE(drawn && row > rows) << what << ": a new line past the last row scrolls the window";
    } else if (c != '\a') {
      // The column is not wrapped back: after column 80 it becomes 81, and the next character
      // fails this check.
      EXPECT_TRUE(row <= rows && col <= cols) << what << ": '" << c << "' at " << row << ";" << col;
      ++col;
      drawn = true;
    }
  }
}

// A window one column or one row short of the screen is already too small;
// whatever it is sent, while the program runs and at the end, stays inside it,
// so nothing wraps and nothing scrolls the notice away.
TEST(Renderer, NothingIsDrawnBeyondASmallWindow) {
  Screen s;
  // With every cell filled there is text to spill at each edge, and a row or column drawn too far
  // cannot go unnoticed as a blank.
  for (int row = 1; row <= Screen::kRows; ++row) s.putGlyphs(row, 1, std::string(Screen::kCols, 'x'));
  struct Window {
    int rows, cols;
  };
  // The first two windows miss the required size by one row and by one column; the last has room
  // for a single character of the notice.
  for (Window w : {Window{24, 80}, Window{25, 79}, Window{10, 40}, Window{3, 10}, Window{1, 1}}) {
    std::string size = std::to_string(w.rows) + "x" + std::to_string(w.cols);
    Renderer r(xtermCaps());
    std::string shown = r.frame(s, w.rows, w.cols);
    std::string notice = std::string(kSmallWindowNotice).substr(0, static_cast<size_t>(w.cols));
    EXPECT_NE(shown.find("\x1B[1;1H" + notice), std::string::npos) << size << ": the notice on the first row";
    expectInside(shown, w.rows, w.cols, size + " while running");
    std::string last = r.leave(s, w.rows, w.cols);
    EXPECT_EQ(last.find(notice), std::string::npos) << size << ": at the end, the screen itself";
    expectInside(last, w.rows, w.cols, size + " at the end");
  }
}

// Made exactly 80x25 again, the window shows the whole screen, notice gone.
TEST(Renderer, AWindowMadeExactly80x25ShowsTheWholeScreenAgain) {
  Screen s;
  s.putGlyphs(1, 1, "top row");
  s.putGlyphs(25, 60, "bottom right corner.");
  Renderer r(xtermCaps());
  // One column short is enough for the notice, which still fits whole in 79 columns. This must
  // hold, or the next frame would not test the change back.
  ASSERT_NE(r.frame(s, 25, 79).find(kSmallWindowNotice), std::string::npos);
  std::string full = r.frame(s, 25, 80);
  EXPECT_EQ(full.find("Please make"), std::string::npos);
  // The clear matters because cells that are blank in the model are not drawn, so remains of the
  // notice would stay there.
  EXPECT_NE(full.find("\x1B[2J"), std::string::npos) << "the notice is cleared away";
  EXPECT_NE(full.find("top row"), std::string::npos);
  EXPECT_NE(full.find("bottom right corner."), std::string::npos);
  expectInside(full, 25, 80, "80x25");
}

TEST(Renderer, BeepRingsTheBell) {
  Screen s;
  Renderer r(xtermCaps());
  r.frame(s, 25, 80);
  s.beep();
  // A beep is used up by the frame that sends it. The screen's text has not changed, so the bell
  // is the whole frame and the one after is empty.
  EXPECT_EQ(r.frame(s, 25, 80), "\x07");
  EXPECT_EQ(r.frame(s, 25, 80), "");
}

}  // namespace
}  // namespace qz
