#include "control/menu.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/cp437.h"
#include "test_support.h"

namespace qz {
namespace {

using test::ScriptedKeys;

// The menu as a user sees it, each row from column 1, its last row the prompt
// for a key: the picture the end-to-end tests hold the terminal to as well.
std::vector<std::string> menuPicture() {
  std::vector<std::string> rows;
  std::istringstream in(test::goldenFile("menu.txt"));
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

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
  const std::vector<std::string> picture = menuPicture();
  const int prompt = static_cast<int>(picture.size());
  ASSERT_GE(prompt, 15) << "the picture holds the title, the box and the prompt";
  for (int r = 1; r <= prompt; ++r) EXPECT_EQ(shownRow(s, r), picture[r - 1] + (r == prompt ? " X" : "")) << r;
  for (int r = prompt + 1; r <= 25; ++r) EXPECT_EQ(shownRow(s, r), "") << r;
  // The boxes' corners stand where the layout puts them.
  EXPECT_EQ(s.cell(5, 34), 0xDA);
  EXPECT_EQ(s.cell(5, 44), 0xBF);
  EXPECT_EQ(s.cell(7, 44), 0xD9);
  EXPECT_EQ(s.cell(6, 26), 0xC9);
  EXPECT_EQ(s.cell(6, 52), 0xBB);
  EXPECT_EQ(s.cell(prompt - 1, 52), 0xBC);
  EXPECT_EQ(s.cell(prompt, 48), 0x10);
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
    const int prompt = static_cast<int>(menuPicture().size());
    EXPECT_EQ(s.cell(prompt, 50), static_cast<std::uint8_t>(c.text[0]));
    if (c.text.size() == 2) {
      EXPECT_EQ(s.cell(prompt, 51), static_cast<std::uint8_t>(c.text[1]));
    }
    EXPECT_EQ(s.cursor().row, prompt + 1);
    EXPECT_EQ(s.cursor().col, 1);
  }
}

}  // namespace
}  // namespace qz
