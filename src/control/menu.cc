/*
 * Draws the menu from a table of placed lines, waits for one key and runs the choice it names,
 * until a choice returns After::Finished. Each round clears the screen first, as the choices write
 * their own prompts on it. A failure thrown by a choice leaves the loop and is dealt with in
 * runProgram.
 */
#include "control/menu.h"

#include "io/text.h"

namespace qz {
namespace {

struct MenuLine {
  int row;
  int col;
  std::string_view text;
};

// Box bytes of code page 437: ┌ ─ ┐ └ ┘ ╔ ═ ╗ ╚ ╝ ║ ╟ ╢ ╡ ╞, and ► (0x10).
constexpr MenuLine kMenu[] = {
    {1, 21, "Tamsel Systems Development Corporation"},
    {2, 20, "Telvane Download Command Script Generator"},
    {3, 34, "Version 1.00"},
    {5, 26, "        \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"},
    {6, 26, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB5 M E N U \xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB"},
    {7, 26, "\xBA       \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9       \xBA"},
    {8, 26, "\xBA  1. Enter Filename      \xBA"},
    {9, 26, "\xBA  2. Choose Forum        \xBA"},
    {10, 26, "\xBA  3. Choose DL           \xBA"},
    {11, 26, "\xBA  4. Choose Filename     \xBA"},
    {12, 26,
     "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6"},
    {13, 26, "\xBA  5. Finished            \xBA"},
    {14, 26,
     "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"},
};
// Kept out of kMenu because it goes out through writeText, not writeLine, so that the echoed key
// follows it.
constexpr MenuLine kChoicePrompt = {15, 26, "Enter your choice \xCD\xCD\xCD\xCD\x10 "};

constexpr MenuChoice kChoices[] = {
    {"1", enterFilename}, {"2", chooseForum}, {"3", chooseLibrary}, {"4", chooseFilenames}, {"5", finish},
};

}  // namespace

void drawMenu(Screen& screen) {
  for (const auto& line : kMenu) {
    screen.place(line.row, line.col);
    screen.writeLine(line.text);
  }
}

std::string readMenuKey(Screen& screen, KeySource& keys) {
  screen.place(kChoicePrompt.row, kChoicePrompt.col);
  screen.writeText(kChoicePrompt.text);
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
    // If the wait below is left by an exception, key is empty, while choice still holds the
    // previous round's key.
    session.state.key.clear();
    session.state.key = readMenuKey(session.screen, session.keys);
    session.state.choice = session.state.key;
    // A key that matches no entry, say "9", leaves next at Menu, so the menu is drawn afresh.
    for (const auto& choice : kChoices) {
      if (session.state.choice == choice.key) {
        next = choice.run(session);
        break;
      }
    }
  }
}

}  // namespace qz
