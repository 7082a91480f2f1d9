// The renderer's frames while a reply is edited, played on a small terminal of
// the test's own (the ANSI strings xterm's description gives): after every key
// the terminal shows what the screen model holds, whichever motions and edits
// the renderer chose, and each editing key costs the few bytes it should.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "io/console/renderer.h"
#include "io/prompt/line_editor.h"

namespace qz {
namespace {

// An 80x25 terminal that knows the strings xtermCaps() sends; anything else fails the test.
class AnsiTerminal {
 public:
  AnsiTerminal() { cells_.assign(Screen::kRows, std::string(Screen::kCols, ' ')); }

  // step() returns the index after what it consumed, which for a sequence cut short may lie past
  // the end, so the loop tests with < and not !=. Position and pending wrap carry over from one
  // call to the next, as frames build on each other.
  void play(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) i = step(bytes, i);
  }
  const std::string& row(int r) const { return cells_[static_cast<size_t>(r - 1)]; }
  int row() const { return row_; }
  int col() const { return col_; }

 private:
  size_t step(const std::string& b, size_t i) {
    char c = b[i];
    if (c == '\b') {
      col_ = std::max(1, col_ - 1);
      wrapPending_ = false;
      return i + 1;
    }
    if (c == '\r') {
      col_ = 1;
      wrapPending_ = false;
      return i + 1;
    }
    if (c == '\x1B') return escape(b, i);
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      ADD_FAILURE() << "control byte " << int(c) << " at " << i;
      return i + 1;
    }
    // The wrap is deferred: a character in column 80 leaves the cursor there, and the next
    // printable one moves to column 1 of the row below. A backspace in between cancels that and
    // goes to column 79. On the last row the cursor stays on that row, as scrolling is not
    // modelled.
    if (wrapPending_) {
      col_ = 1;
      row_ = std::min(row_ + 1, Screen::kRows);
      wrapPending_ = false;
    }
    at(col_) = c;
    if (col_ == Screen::kCols) {
      wrapPending_ = true;
    } else {
      ++col_;
    }
    return i + 1;
  }

  // Columns and rows count from 1 as in the escape sequences, hence the two subtractions.
  char& at(int col) { return cells_[static_cast<size_t>(row_ - 1)][static_cast<size_t>(col - 1)]; }

  size_t escape(const std::string& b, size_t i) {
    if (i + 1 < b.size() && (b[i + 1] == '(' || b[i + 1] == ')')) return i + 3;  // character sets
    if (i + 1 >= b.size() || b[i + 1] != '[') {
      ADD_FAILURE() << "unknown escape at " << i;
      return i + 1;
    }
    size_t j = i + 2;
    std::string params;
    while (j < b.size() && !(b[j] >= '@' && b[j] <= '~')) params += b[j++];
    char final = j < b.size() ? b[j] : '?';
    if (!params.empty() && (params[0] == '?' || params.back() == ' ')) return j + 1;  // modes, cursor shapes
    int n = params.empty() ? 1 : std::atoi(params.c_str());
    wrapPending_ = false;
    std::string& line = cells_[static_cast<size_t>(row_ - 1)];
    switch (final) {
      case 'H':
        if (params.empty()) {
          row_ = col_ = 1;
        } else {
          row_ = std::atoi(params.c_str());
          col_ = std::atoi(params.c_str() + params.find(';') + 1);
        }
        break;
      case 'm': break;  // attributes: the screen shows none
      case 'J': cells_.assign(Screen::kRows, std::string(Screen::kCols, ' ')); break;
      case 'G': col_ = n; break;
      case 'C': col_ = std::min(Screen::kCols, col_ + n); break;
      case 'D': col_ = std::max(1, col_ - n); break;
      case 'K':
        if (params == "1") {
          line.replace(0, static_cast<size_t>(col_), static_cast<size_t>(col_),
                       ' ');  // to the start, the cursor's cell too
        } else {
          line.replace(static_cast<size_t>(col_ - 1), std::string::npos, Screen::kCols - col_ + 1, ' ');
        }
        break;
      case 'P':
        line.erase(static_cast<size_t>(col_ - 1), static_cast<size_t>(n));
        line.resize(Screen::kCols, ' ');
        break;
      case '@':
        line.insert(static_cast<size_t>(col_ - 1), static_cast<size_t>(n), ' ');
        line.resize(Screen::kCols);
        break;
      default: ADD_FAILURE() << "unknown sequence ESC [ " << params << final;
    }
    return j + 1;
  }

  std::vector<std::string> cells_;
  int row_ = 1, col_ = 1;
  bool wrapPending_ = false;
};

// A prompt on a row with other text to its right, edited by keys.
struct Session {
  // The editor is built on this screen, so the screen has to be declared, and thus constructed,
  // before it.
  Screen screen;
  LineEditor editor{screen};
  Renderer renderer;
  AnsiTerminal terminal;
  // Bytes of the latest frame, kept so that a failure can print what was sent.
  std::string last;

  // The menu text on the same row and the word on the next one are there to be damaged: an edit
  // that shifts or erases too much shows up in them. The cursor stands right after the prompt when
  // start() is called, and the closing show() draws it all once, so later frames hold changes
  // alone.
  explicit Session(TermCaps caps, int row = 22, int col = 5) : renderer(std::move(caps)) {
    screen.place(row, 70);
    screen.writeText("|menu|");
    screen.place(row + 1, 1);
    screen.writeText("below");
    screen.place(row, col);
    screen.writeText("Name: ");
    editor.start();
    show();
  }
  // Each frame assumes the terminal has received the ones before it, so every frame made here must
  // also be played.
  void show() {
    last = renderer.frame(screen, 25, 80);
    terminal.play(last);
  }
  std::string press(Key k) {
    editor.feed(k);
    show();
    return last;
  }
  std::string type(std::string_view text) {
    std::string all;
    for (char c : text) all += press(Key::ordinary(static_cast<std::uint8_t>(c)));
    return all;
  }
  // What the terminal shows against the model, as the first row that differs.
  std::string mismatch() const {
    // All rows are compared, not just the edited one, so a stray write elsewhere is found as well.
    for (int r = 1; r <= Screen::kRows; ++r) {
      if (terminal.row(r) != screen.row(r)) {
        return "row " + std::to_string(r) + ": shows \"" + terminal.row(r) + "\", model \"" +
               std::string(screen.row(r)) + "\"";
      }
    }
    const Cursor& cur = screen.cursor();
    // A hidden cursor may be anywhere. The model's column may go past 80 while the terminal waits
    // in column 80 with its wrap pending, so the two count as equal there.
    if (cur.visible && (terminal.row() != cur.row || terminal.col() != std::min(cur.col, 80))) {
      return "cursor at " + std::to_string(terminal.row()) + "," + std::to_string(terminal.col()) + ", model " +
             std::to_string(cur.row) + "," + std::to_string(cur.col);
    }
    return {};
  }
};

Key ext(std::uint8_t scan) { return Key::extended(scan); }

// The description's cheaper strings taken away one group at a time: the
// frames stay right with cup alone.
std::vector<std::pair<const char*, TermCaps>> capsVariants() {
  std::vector<std::pair<const char*, TermCaps>> v;
  v.emplace_back("every string", xtermCaps(false));
  TermCaps noEdits = xtermCaps(false);
  noEdits.dch = noEdits.ich = nullptr;
  noEdits.dch1.clear();
  noEdits.el.clear();
  noEdits.el1.clear();
  v.emplace_back("no el, dch, ich", noEdits);
  TermCaps cupOnly = noEdits;
  cupOnly.cr.clear();
  cupOnly.cub1.clear();
  cupOnly.cuf1.clear();
  cupOnly.cub = cupOnly.cuf = cupOnly.hpa = nullptr;
  v.emplace_back("cup alone", cupOnly);
  return v;
}

// Compares the terminal with the model after each of 3000 keys, for every set of strings and
// prompt column. The prompt takes six cells, so at column 66 the reply starts at 72 and has nine
// cells left before it wraps onto the row holding "below".
TEST(RendererEdits, RandomEditsLeaveTheTerminalShowingTheModel) {
  const Key keys[] = {ext(kLeft),          ext(kRight),        ext(kHome), ext(kEnd),     ext(kCtrlLeft),
                      ext(kCtrlRight),     ext(kDel),          ext(kIns),  ext(kCtrlEnd), Key::ordinary(kBackspace),
                      Key::ordinary(kTab), Key::ordinary(kEsc)};
  for (const auto& [name, caps] : capsVariants()) {
    // Prompts at the start of a row, in its middle, and near its end, where the reply wraps.
    for (int col : {1, 30, 66}) {
      // Seeded by the column and drawn without a library distribution, the keys are the same on
      // every run and for each set of strings, so a failing key number can be reproduced.
      std::mt19937 random(static_cast<unsigned>(col));
      Session s(caps, 20, col);
      for (int i = 0; i < 3000; ++i) {
        auto pick = random() % 100;
        // A little over half the keys type a character, so that there is text to edit; the space
        // among them gives the word motions something to stop at. The rest are shared evenly by
        // the keys above.
        if (pick < 55) {
          s.press(Key::ordinary(static_cast<std::uint8_t>("ab cd1"[random() % 6])));
        } else {
          s.press(keys[random() % std::size(keys)]);
        }
        std::string why = s.mismatch();
        // Stops at the first difference, since later frames would start from a terminal that is
        // already wrong.
        ASSERT_EQ(why, "") << name << ", prompt at column " << col << ", key " << i << ", frame "
                           << testing::PrintToString(s.last);
      }
    }
  }
}

TEST(RendererEdits, EachEditingKeyCostsItsFewBytes) {
  struct Case {
    const char* what;
    int lefts;  // pressed after typing "abc def ghi"
    bool insert;
    Key key;
    std::string bytes;
  } cases[] = {
      {"a letter at the end", 0, false, Key::ordinary('x'), "x"},
      {"Backspace at the end: blank and back", 0, false, Key::ordinary(kBackspace), "\b \b"},
      {"Backspace in the middle: back and delete a cell", 4, false, Key::ordinary(kBackspace), "\b\x1B[P"},
      {"Del in the middle", 4, false, ext(kDel), "\x1B[P"},
      {"Left", 0, false, ext(kLeft), "\b"},
      {"Right: the cell under the cursor again", 4, false, ext(kRight), " "},
      {"Home: a count back", 0, false, ext(kHome), "\x1B[11D"},
      {"End: the cells on the way again", 4, false, ext(kEnd), " ghi"},
      {"Ctrl-Left", 0, false, ext(kCtrlLeft), "\b\b\b"},
      {"Ins: the cursor's shape alone", 4, false, ext(kIns), "\x1B[1 q"},
      {"a letter inserted: one cell made, then the letter", 4, true, Key::ordinary('x'), "\x1B[1@x"},
      {"a letter inserted before a letter", 3, true, Key::ordinary('x'), "\x1B[1@x"},
      {"Tab inserted before a letter: eight cells made, then over them", 3, true, Key::ordinary(kTab),
       "\x1B[8@\x1B[8C"},
      {"Tab in insert mode at the end: over the blanks", 0, true, Key::ordinary(kTab), "\x1B[5C"},
      {"Tab at the end: over the blanks", 0, false, Key::ordinary(kTab), "\x1B[5C"},
      {"Esc: to the start, erase to the end of the row", 4, false, Key::ordinary(kEsc), "\x1B[7D\x1B[K"},
      {"Ctrl-End in the middle: erase to the end of the row, the cursor stays", 4, false, ext(kCtrlEnd), "\x1B[K"},
      {"Ctrl-End before the last two: erase, not two blanks and the way back", 2, false, ext(kCtrlEnd), "\x1B[K"},
      {"Ctrl-End before the last: a blank and back is shorter", 1, false, ext(kCtrlEnd), " \b"},
      {"Ctrl-End at the start: erase", 11, false, ext(kCtrlEnd), "\x1B[K"},
  };
  for (const auto& c : cases) {
    Screen screen;
    LineEditor editor(screen);
    Renderer renderer(xtermCaps());
    screen.place(22, 5);
    screen.writeText("Name: ");
    editor.start();
    for (char ch : std::string("abc def ghi")) editor.feed(Key::ordinary(static_cast<std::uint8_t>(ch)));
    for (int i = 0; i < c.lefts; ++i) editor.feed(ext(kLeft));
    if (c.insert) editor.feed(ext(kIns));
    renderer.frame(screen, 25, 80);
    editor.feed(c.key);
    EXPECT_EQ(renderer.frame(screen, 25, 80), c.bytes) << c.what;
  }
}

// Del in the middle of a reply deletes one cell wherever the row's text ends:
// its last cell in each column of an eight-cell group, the first included.
TEST(RendererEdits, DelInTheMiddleCostsOneDeleteWhereverTheReplyEnds) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (size_t length = 10; length <= 18; ++length) {
    Screen screen;
    LineEditor editor(screen);
    Renderer renderer(xtermCaps());
    screen.place(22, 5);
    screen.writeText("Name: ");  // the reply starts in column 11
    editor.start();
    for (char ch : letters.substr(0, length)) editor.feed(Key::ordinary(static_cast<std::uint8_t>(ch)));
    for (int i = 0; i < 6; ++i) editor.feed(ext(kLeft));
    renderer.frame(screen, 25, 80);
    editor.feed(ext(kDel));
    EXPECT_EQ(renderer.frame(screen, 25, 80), "\x1B[P") << "reply ends in column " << 10 + length;
  }
}

// A change whose only non-blank cell is its first (a letter typed over one of
// the reply, the rest of the reply erased, nothing after it on the row, in one
// frame): that cell is drawn, the rest erased, and the terminal shows the model.
TEST(RendererEdits, AChangeWhoseOnlyNonBlankCellIsItsFirst) {
  for (const auto& [name, caps] : capsVariants()) {
    for (int lefts : {1, 3, 7, 11}) {
      Session s(caps);
      s.screen.place(22, 70);
      s.screen.writeText("      ");  // nothing past the reply, so the rest of the row may be erased
      s.screen.place(22, 11);
      s.type("abc def ghi");
      for (int i = 0; i < lefts; ++i) s.editor.feed(ext(kLeft));
      s.editor.feed(Key::ordinary('X'));
      s.editor.feed(ext(kCtrlEnd));
      s.show();
      EXPECT_EQ(s.mismatch(), "") << name << ", " << lefts << " to the left: " << testing::PrintToString(s.last);
      EXPECT_NE(s.last.find('X'), std::string::npos) << name << ", " << lefts << " to the left";
    }
  }
}

// A row whose start turns blank while text further on stays or changes, as
// the menu's title over the first prompt: the start is erased by one string
// where the description has it, and the terminal shows the model either way.
TEST(RendererEdits, ARowWhoseStartTurnsBlankIsErasedToItsStart) {
  struct Case {
    const char* what;
    int titleCol;  // where the new text starts on the row
    bool erased;   // el1 is the shorter way
  } cases[] = {
      {"a title at column 21 over a prompt from column 1", 21, true},
      {"a title at column 4: three blanks are shorter", 4, false},
  };
  for (const auto& [name, caps] : capsVariants()) {
    for (const auto& c : cases) {
      Session s(caps, 1, 1);
      s.type("C:\\DL");
      s.screen.place(1, 1);
      s.screen.writeText(std::string(80, ' '));
      s.screen.place(1, c.titleCol);
      s.screen.writeText("Tamsel Systems Development Corporation");
      s.screen.place(2, 1);
      s.show();
      EXPECT_EQ(s.mismatch(), "") << name << ", " << c.what << ": " << testing::PrintToString(s.last);
      bool withEl1 = !caps.el1.empty();
      EXPECT_EQ(s.last.find("\x1B[1K") != std::string::npos, withEl1 && c.erased)
          << name << ", " << c.what << ": " << testing::PrintToString(s.last);
    }
  }
}

// Leaving a prompt for the next one erases the old reply to the end of the row.
TEST(RendererEdits, TheNextPromptErasesTheOldReplyWithOneString) {
  Screen screen;
  Renderer renderer(xtermCaps());
  screen.place(22, 5);
  screen.writeText("Enter Filename to Download: f000001.zip");
  renderer.frame(screen, 25, 80);
  // No frame is made between blanking the row and writing the prompt again. The renderer compares
  // the finished row with what it last sent, finds the prompt unchanged and sends nothing for it.
  screen.place(22, 1);
  screen.writeText(std::string(78, ' '));
  screen.place(22, 5);
  screen.writeText("Enter Filename to Download: ");
  std::string out = renderer.frame(screen, 25, 80);
  EXPECT_EQ(out, "\x1B[11D\x1B[K");
}

}  // namespace
}  // namespace qz
