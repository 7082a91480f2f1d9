#include "io/console/screen.h"

#include <gtest/gtest.h>

#include "io/text.h"
#include "test_support.h"

namespace qz {
namespace {

using test::rowText;

TEST(Screen, FullRowLeavesCursorOnePastAndNextGlyphWraps) {
  Screen s;
  // The wrap is put off: the 80th glyph leaves the cursor at column 81 of row 1, and only the next
  // glyph moves on to row 2, column 1.
  s.writeText(std::string(80, 'a'));
  EXPECT_EQ(s.cursor().row, 1);
  EXPECT_EQ(s.cursor().col, 81);
  s.writeText("b");
  EXPECT_EQ(s.cell(2, 1), 'b');
  EXPECT_EQ(s.cursor().col, 2);
}

TEST(Screen, LineEndAfterFullRowAdvancesOneRowOnly) {
  Screen s;
  // From the put-off wrap at column 81 the line end goes to row 2, not 3, so a full line is not
  // followed by an empty row.
  s.writeLine(std::string(80, 'a'));
  EXPECT_EQ(s.cursor().row, 2);
  EXPECT_EQ(s.cursor().col, 1);
}

TEST(Screen, LineEndOnRow24ScrollsRowsOneTo24AndLeavesRow25) {
  Screen s;
  s.putGlyph(25, 1, 'Z');
  // One letter a row, A to X, tells where a row came from: after one scroll row 1 holds B and row
  // 23 holds X.
  for (int r = 1; r <= 24; ++r) {
    s.place(r, 1);
    s.writeText(std::string(1, static_cast<char>('A' + r - 1)));
  }
  s.place(24, 5);
  s.lineEnd();
  EXPECT_EQ(rowText(s, 1), "B");
  EXPECT_EQ(rowText(s, 23), "X");
  EXPECT_EQ(rowText(s, 24), "");
  EXPECT_EQ(rowText(s, 25), "Z");
  EXPECT_EQ(s.cursor().row, 24);
  EXPECT_EQ(s.cursor().col, 1);
  EXPECT_EQ(s.scrollCount(), 1);
}

TEST(Screen, WrapOnRow24Scrolls) {
  Screen s;
  // The a and b take columns 79 and 80; c needs a new row, and as row 24 ends the window, ab moves
  // up to row 23.
  s.place(24, 79);
  s.writeText("abc");
  EXPECT_EQ(rowText(s, 23), std::string(78, ' ') + "ab");
  EXPECT_EQ(rowText(s, 24), "c");
}

struct ControlCase {
  const char* name;
  std::string text;
  int row, col;  // cursor afterwards, starting from row 3, column 12
  int beeps;
  bool cleared;  // rows 1..24 blanked
};

TEST(Screen, ControlBytes) {
  const ControlCase cases[] = {
      {"bell", "\x07", 3, 12, 1, false},     {"tab to the next of 9, 17, 25", "\x09", 3, 17, 0, false},
      {"line feed", "\x0A", 4, 1, 0, false}, {"carriage return", "\x0D", 4, 1, 0, false},
      {"home", "\x0B", 1, 1, 0, false},      {"clear the text window", "\x0C", 1, 1, 0, true},
      {"right", "\x1C", 3, 13, 0, false},    {"left", "\x1D", 3, 11, 0, false},
      {"up", "\x1E", 2, 12, 0, false},       {"down", "\x1F", 4, 12, 0, false},
  };
  for (const auto& c : cases) {
    Screen s;
    s.place(1, 1);
    // Home and form feed both end at row 1, column 1; this mark tells them apart, since only form
    // feed blanks it.
    s.writeText("top");
    s.putGlyph(25, 1, 'Z');
    s.place(3, 12);
    s.writeText(c.text);
    EXPECT_EQ(s.cursor().row, c.row) << c.name;
    EXPECT_EQ(s.cursor().col, c.col) << c.name;
    EXPECT_EQ(s.beepCount(), c.beeps) << c.name;
    EXPECT_EQ(rowText(s, 1), c.cleared ? "" : "top") << c.name;
    EXPECT_EQ(rowText(s, 25), "Z") << c.name << ": row 25 is outside the text window";
  }
}

// A tab byte from columns 73 to 80 goes one past column 80, so the next byte
// starts the next row; from there (a row just filled) it goes to column 9 of
// the next row.
TEST(Screen, TabFromTheLastColumns) {
  for (int col = 73; col <= 81; ++col) {
    Screen s;
    s.place(3, 1);
    s.writeText(std::string(static_cast<size_t>(col - 1), '.'));
    ASSERT_EQ(s.cursor().col, col);
    s.writeText("\tX");
    int wantRow = 4, wantCol = col <= 80 ? 1 : 9;
    EXPECT_EQ(s.cell(wantRow, wantCol), 'X') << "tab from column " << col;
    EXPECT_EQ(s.cursor().row, wantRow) << "tab from column " << col;
    EXPECT_EQ(s.cursor().col, wantCol + 1) << "tab from column " << col;
    EXPECT_EQ(rowText(s, 3), std::string(static_cast<size_t>(std::min(col - 1, 80)), '.')) << "tab from column " << col;
  }
}

TEST(Screen, OtherBytesAreGlyphs) {
  Screen s;
  std::string glyphs;
  for (int b = 0; b < 256; ++b) {
    // Ten bytes are controls. The other 246, NUL, 8 and 0xFF among them, fill three rows and six
    // cells of a fourth, so nothing scrolls.
    bool control = b == 7 || b == 9 || b == 10 || b == 11 || b == 12 || b == 13 || (b >= 0x1C && b <= 0x1F);
    if (!control) glyphs += static_cast<char>(b);
  }
  s.writeText(glyphs);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(s.cell(static_cast<int>(i / 80 + 1), static_cast<int>(i % 80 + 1)), static_cast<std::uint8_t>(glyphs[i]));
  }
}

// Text is looked through several bytes at a time for control bytes: each one,
// at any place in a long run and beside a low glyph byte, acts exactly as it
// does written on its own.
TEST(Screen, AControlByteAnywhereInALongRunActsAsOnItsOwn) {
  for (char control : {'\x07', '\x09', '\x0A', '\x0B', '\x0C', '\x0D', '\x1C', '\x1D', '\x1E', '\x1F'}) {
    for (size_t at = 0; at < 20; ++at) {
      std::string text = "0123456789abcdefghij";
      text[at] = control;
      if (at + 1 < text.size()) text[at + 1] = '\x01';
      Screen whole, single;
      whole.place(5, 3);
      single.place(5, 3);
      whole.writeText(text);
      for (char c : text) single.writeText(std::string(1, c));
      for (int r = 1; r <= Screen::kRows; ++r) EXPECT_EQ(whole.row(r), single.row(r)) << int(control) << " at " << at;
      EXPECT_EQ(whole.cursor().row, single.cursor().row) << int(control) << " at " << at;
      EXPECT_EQ(whole.cursor().col, single.cursor().col) << int(control) << " at " << at;
      EXPECT_EQ(whole.beepCount(), single.beepCount()) << int(control) << " at " << at;
    }
  }
}

// The last row in use: spaces, NUL and 0xFF are blanks, wherever they stand.
TEST(Screen, TheLastUsedRowIsTheLastWithAnythingButBlanks) {
  // The x on row r must decide: neither the y above it nor the blanks below may change the answer.
  // Columns 1 and 80 try both ends of the row.
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int col : {1, 80}) {
      Screen s;
      s.putGlyph(r, col, 'x');
      if (r > 1) s.putGlyph(r - 1, 40, 'y');
      if (r < Screen::kRows) s.putGlyph(r + 1, 5, 0xFF);
      // Left out for row 25, where this cell can hold the x itself and the NUL would wipe it out.
      if (r + 1 < Screen::kRows) s.putGlyph(Screen::kRows, 80, 0x00);
      EXPECT_EQ(s.lastUsedRow(), r) << r << "," << col;
    }
  }
  Screen blank;
  EXPECT_EQ(blank.lastUsedRow(), 0);
  blank.putGlyph(7, 7, 0x00);
  blank.putGlyph(25, 1, 0xFF);
  EXPECT_EQ(blank.lastUsedRow(), 0);
  // Text written, scrolled up, cleared.
  Screen s;
  s.place(24, 1);
  s.writeText("last");
  EXPECT_EQ(s.lastUsedRow(), 24);
  s.lineEnd();
  s.lineEnd();
  EXPECT_EQ(s.lastUsedRow(), 22);
  s.writeText("\x0C");
  EXPECT_EQ(s.lastUsedRow(), 0);
  s.putGlyph(25, 80, 'z');
  s.clear();
  EXPECT_EQ(s.lastUsedRow(), 0);
  s.place(3, 1);
  s.writeText("again");
  EXPECT_EQ(s.lastUsedRow(), 3);
}

// Glyphs stored from a cell on count as used on every row they reach: the
// redirected final screen must not lose the row a long reply wrapped onto.
TEST(Screen, GlyphsThatReachFurtherRowsMakeTheLastOfThemUsed) {
  // From column 30 a row has 51 cells left, so 51 glyphs stay on row 22 and the 52nd reaches row
  // 23. In the last case only 11 of the 40 glyphs fit on row 25, and the answer stays 25.
  struct Case {
    int row, col;
    size_t length;
    int lastRow;
  } cases[] = {
      {22, 30, 51, 22}, {22, 30, 52, 23}, {22, 1, 160, 23}, {22, 1, 161, 24}, {24, 80, 2, 25}, {25, 70, 40, 25},
  };
  for (const auto& c : cases) {
    Screen s;
    s.putGlyphs(c.row, c.col, std::string(c.length, 'x'));
    EXPECT_EQ(s.lastUsedRow(), c.lastRow) << c.row << "," << c.col << " + " << c.length;
  }
}

// Text is searched for control bytes eight at a time: a control byte acts
// wherever it stands in a long text, as it does written on its own.
TEST(Screen, AControlByteActsAtEveryPlaceInALongText) {
  // Byte 8 is a glyph here although it lies between the controls 7 and 9, so the search must not
  // take it for one.
  for (char control : {'\r', '\n', '\a', '\b', '\t', '\x1F'}) {
    for (size_t at = 0; at < 24; ++at) {
      std::string text = "abcdefghijklmnopqrstuvwx";
      text[at] = control;
      Screen whole, byByte;
      whole.place(3, 5);
      byByte.place(3, 5);
      whole.writeText(text);
      for (char c : text) byByte.writeText(std::string(1, c));
      EXPECT_EQ(whole.rowsFrom(1), byByte.rowsFrom(1)) << int(control) << " at " << at;
      EXPECT_EQ(whole.cursor().row, byByte.cursor().row) << int(control) << " at " << at;
      EXPECT_EQ(whole.cursor().col, byByte.cursor().col) << int(control) << " at " << at;
    }
  }
}

TEST(Screen, ClearBlanksEverythingAndHidesCursor) {
  Screen s;
  s.putGlyph(25, 80, 'x');
  s.setCursorVisible(true);
  s.place(10, 10);
  s.clear();
  EXPECT_EQ(rowText(s, 25), "");
  EXPECT_FALSE(s.cursor().visible);
  EXPECT_EQ(s.cursor().row, 1);
  EXPECT_EQ(s.cursor().col, 1);
}

// The brace directly follows z in ASCII and so tries the upper end of the range; bytes from 0x80
// up must pass unchanged.
TEST(Text, UpperCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(upperCase("abz AZ09 \x81\xE1{"), "ABZ AZ09 \x81\xE1{");
  EXPECT_EQ(blanks(3), "   ");
  EXPECT_EQ(blanks(0), "");
}

}  // namespace
}  // namespace qz
