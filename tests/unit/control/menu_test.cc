/*
 * Draws the menu on a Screen, reads one key from a script and compares the cells, the returned
 * text and the cursor with the expected layout. The cells hold code page 437 bytes, so shownRow
 * turns them into UTF-8 before a row is compared with its picture in kMenuRows. The keys have to
 * be queued before readMenuKey is called.
 */
#include "control/menu.h"

#include <gtest/gtest.h>

#include "io/cp437.h"
#include "test_support.h"

namespace qz {
namespace {

using test::ScriptedKeys;

// The menu as a user sees it, each row from column 1.
const char* const kMenuRows[] = {
    "                    Tamsel Systems Development Corporation",
    "                   Telvane Download Command Script Generator",
    "                                 Version 1.00",
    "",
    "                                 ┌─────────┐",
    "                         ╔═══════╡ M E N U ╞═══════╗",
    "                         ║       └─────────┘       ║",
    "                         ║  1. Enter Filename      ║",
    "                         ║  2. Choose Forum        ║",
    "                         ║  3. Choose DL           ║",
    "                         ║  4. Choose Filename     ║",
    "                         ╟─────────────────────────╢",
    "                         ║  5. Finished            ║",
    "                         ╚═════════════════════════╝",
    "                         Enter your choice ════►",
};

std::string shownRow(const Screen& s, int row) {
  std::string out;
  for (int c = 1; c <= Screen::kCols; ++c) out += cp437::glyphUtf8(s.cell(row, c));
  // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole string is erased
  // and the row compares equal to "".
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

TEST(Menu, LayoutCellByCell) {
  Screen s;
  ScriptedKeys keys;
  keys.type("x");
  drawMenu(s);
  readMenuKey(s, keys);
  // The typed x comes back as a capital in row 15: the prompt's arrowhead is in column 48, column
  // 49 stays blank and the echo stands in column 50.
  for (int r = 1; r <= 15; ++r) EXPECT_EQ(shownRow(s, r), kMenuRows[r - 1] + std::string(r == 15 ? " X" : "")) << r;
  for (int r = 16; r <= 25; ++r) EXPECT_EQ(shownRow(s, r), "") << r;
  // The boxes' corners stand where the layout puts them.
  EXPECT_EQ(s.cell(5, 34), 0xDA);
  EXPECT_EQ(s.cell(5, 44), 0xBF);
  EXPECT_EQ(s.cell(7, 44), 0xD9);
  EXPECT_EQ(s.cell(6, 26), 0xC9);
  EXPECT_EQ(s.cell(6, 52), 0xBB);
  EXPECT_EQ(s.cell(14, 52), 0xBC);
  EXPECT_EQ(s.cell(15, 48), 0x10);
  EXPECT_FALSE(s.cursor().visible);
}

TEST(Menu, KeysAreUpperCasedAndEchoedAfterThePrompt) {
  struct Case {
    Key key;
    std::string text;
  } cases[] = {
      {Key::ordinary('q'), "Q"},
      {Key::ordinary('3'), "3"},
      {Key::ordinary(kCtrlC), "\x03"},
      {Key::extended(kF1), std::string("\0;", 2)},
      {Key::extended(kLeft), std::string("\0K", 2)},
  };
  for (const auto& c : cases) {
    Screen s;
    ScriptedKeys keys;
    keys.press(Key::breakKey()).press(Key::refused()).press(c.key);  // a break is discarded at the menu
    drawMenu(s);
    EXPECT_EQ(readMenuKey(s, keys), c.text);
    EXPECT_EQ(s.cell(15, 50), static_cast<std::uint8_t>(c.text[0]));
    // An extended key gives two characters, a NUL and its key code, and both are echoed: F1 puts 0
    // in column 50 and a semicolon in column 51.
    if (c.text.size() == 2) {
      EXPECT_EQ(s.cell(15, 51), static_cast<std::uint8_t>(c.text[1]));
    }
    // The echo ends its line, so whatever is written next starts below the prompt.
    EXPECT_EQ(s.cursor().row, 16);
    EXPECT_EQ(s.cursor().col, 1);
  }
}

}  // namespace
}  // namespace qz
