#include "control/menu.h"

#include <vector>

#include "io/text.h"

namespace qz {
namespace {

struct MenuLine {
  int row;
  int col;
  std::string text;
};

// Box bytes of code page 437: ┌ ─ ┐ └ ┘ ╔ ═ ╗ ╚ ╝ ║ ╟ ╢ ╡ ╞, and ► (0x10).
constexpr int kBoxCol = 26;
constexpr size_t kBoxInside = 25;  // the cells between the box's two sides
constexpr char kSide = '\xBA';

// The title and the head of the box, above the choices.
struct HeadLine {
  int row;
  int col;
  std::string_view text;
};
constexpr HeadLine kHead[] = {
    {1, 21, "Tamsel Systems Development Corporation"},
    {2, 20, "Telvane Download Command Script Generator"},
    {3, 34, "Version 1.00"},
    {5, kBoxCol, "        \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"},
    {6, kBoxCol, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB5 M E N U \xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB"},
    {7, kBoxCol, "\xBA       \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9       \xBA"},
};
constexpr std::string_view kChoicePrompt = "Enter your choice \xCD\xCD\xCD\xCD\x10 ";

// "║  1. Enter Filename      ║"
std::string choiceLine(const MenuChoice& choice) {
  std::string text(1, kSide);
  text.append("  ").append(choice.key).append(". ").append(choice.label);
  text.resize(1 + kBoxInside, ' ');
  text += kSide;
  return text;
}

// A row across the box: its rule (╟───╢) or its bottom (╚═══╝).
std::string acrossLine(char left, char line, char right) {
  std::string text(1 + kBoxInside + 1, line);
  text.front() = left;
  text.back() = right;
  return text;
}

// Every row of the menu above its prompt: the head, then a row per choice, a
// rule before the first choice set apart, and the bottom of the box.
std::vector<MenuLine> menuLines() {
  std::vector<MenuLine> lines;
  for (const auto& [row, col, text] : kHead) lines.push_back({row, col, std::string(text)});
  int row = lines.back().row + 1;
  bool ruled = false;
  for (const MenuChoice& choice : menuChoices()) {
    if (choice.belowRule && !ruled) {
      lines.push_back({row++, kBoxCol, acrossLine('\xC7', '\xC4', '\xB6')});
      ruled = true;
    }
    lines.push_back({row++, kBoxCol, choiceLine(choice)});
  }
  lines.push_back({row, kBoxCol, acrossLine('\xC8', '\xCD', '\xBC')});
  return lines;
}

}  // namespace

void drawMenu(Screen& screen) {
  for (const auto& line : menuLines()) {
    screen.place(line.row, line.col);
    screen.writeLine(line.text);
  }
}

std::string readMenuKey(Screen& screen, KeySource& keys) {
  screen.place(menuLines().back().row + 1, kBoxCol);
  screen.writeText(kChoicePrompt);
  Key key;
  do {
    key = keys.wait();  // a break or a refused input is no key text here
  } while (key.kind != Key::Kind::Text || key.length == 0);
  std::string text = upperCase(key.text());
  screen.writeLine(text);
  return text;
}

void menuLoop(Session& session) {
  for (After next = After::Menu; next == After::Menu;) {
    session.screen.clear();
    drawMenu(session.screen);
    session.state.key.clear();
    session.state.key = readMenuKey(session.screen, session.keys);
    session.state.choice = session.state.key;
    for (const auto& choice : menuChoices()) {
      if (session.state.choice == choice.key) {
        next = choice.run(session);
        break;
      }
    }
  }
}

}  // namespace qz
