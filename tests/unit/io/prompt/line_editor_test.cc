/*
 * Feeds keys to the line editor over a Screen held in memory, then checks both the reply it builds
 * and the cells, cursor, beeps and scrolls that result. Most tests write a prompt, start the
 * editor there and send keys through feed(); state() then gives back the reply, the cursor's index
 * in it and the insert mode. The order counts: start() comes after the prompt is written, since
 * the reply is drawn from where the cursor then stands, and accept() comes after the feed() that
 * returned Accepted. The last tests go a level higher, to promptedReply(), which takes scripted
 * keys and also handles a refused reply and a break.
 */
#include "io/prompt/line_editor.h"

#include <gtest/gtest.h>

#include "io/console/exits.h"
#include "io/prompt/prompt.h"
#include "test_support.h"

namespace qz {
namespace {

using test::enter;
using test::ext;
using test::rowText;
using test::ScriptedKeys;

// An editor started right after a prompt on row 22, column 5.
struct Editing {
  // Declared before the editor, which is built on it: members are initialised in the order of
  // declaration.
  Screen screen;
  LineEditor editor{screen};
  // "Name: " fills columns 5 to 10, so the reply begins in column 11. The expected columns and
  // offsets in the tests below rest on that number; a change of the prompt or its place changes
  // them too.
  Editing() {
    screen.place(22, 5);
    screen.writeText("Name: ");
    editor.start();
  }
  // The cast to an unsigned byte matters for the code page's letters: where char is signed, '\x81'
  // is negative until it is cast. What feed() returns is dropped here, so a test that needs the
  // result calls the editor itself.
  Editing& type(std::string_view text) {
    for (char c : text) editor.feed(Key::ordinary(static_cast<std::uint8_t>(c)));
    return *this;
  }
  Editing& press(Key k) {
    editor.feed(k);
    return *this;
  }
  const std::string& reply() const { return editor.state().reply; }
  size_t cursor() const { return editor.state().cursor; }
};

// One row of the table: what is typed, what is pressed, and the state after the last key. The
// beeps are counted from the start of the edit, so one caused by the typed text would count as
// well.
struct KeyCase {
  const char* name;
  std::string before;     // typed first
  std::vector<Key> keys;  // then these
  std::string reply;
  size_t cursor;
  bool insert;
  int beeps;
};

TEST(LineEditor, EveryKeyOfTheTable) {
  // Cursor values are indexes into the reply, from 0. In "one two3 x" the cursor starts at 10;
  // Ctrl-Left goes to the x at 9, then to the t at 4. Tab after "abc" adds five blanks to reach 8.
  // Some literals are cut in two because a hex escape takes in the hex digits that follow it:
  // "\x80a" in one piece would be a single escape, not the byte 0x80 and an a.
  const KeyCase cases[] = {
      {"overwrite replaces", "abc", {ext(kHome), Key::ordinary('X')}, "Xbc", 1, false, 0},
      {"insert inserts", "abc", {ext(kHome), ext(kIns), Key::ordinary('X')}, "Xabc", 1, true, 0},
      {"Ins twice is overwrite", "abc", {ext(kIns), ext(kIns)}, "abc", 3, false, 0},
      {"control byte is stored", "a", {Key::ordinary(0x01)}, "a\x01", 2, false, 0},
      {"Backspace deletes left", "abc", {Key::ordinary(kBackspace)}, "ab", 2, false, 0},
      {"Backspace at first position deletes under", "abc", {ext(kHome), Key::ordinary(kBackspace)}, "bc", 0, false, 0},
      {"Backspace on empty does nothing", "", {Key::ordinary(kBackspace)}, "", 0, false, 0},
      {"Del deletes under", "abc", {ext(kLeft), ext(kDel)}, "ab", 2, false, 0},
      {"Del at end does nothing", "abc", {ext(kDel)}, "abc", 3, false, 0},
      {"Left and Right move", "abc", {ext(kLeft), ext(kLeft), ext(kRight)}, "abc", 2, false, 0},
      {"Right at end appends a blank", "ab", {ext(kRight)}, "ab ", 3, false, 0},
      {"Left at start stays", "ab", {ext(kHome), ext(kLeft)}, "ab", 0, false, 0},
      {"Home and End", "abc", {ext(kHome), ext(kEnd)}, "abc", 3, false, 0},
      {"Ctrl-Left to previous word", "one two3 x", {ext(kCtrlLeft), ext(kCtrlLeft)}, "one two3 x", 4, false, 0},
      {"Ctrl-Left skips punctuation", "ab..cd", {ext(kCtrlLeft), ext(kCtrlLeft)}, "ab..cd", 0, false, 0},
      {"Ctrl-Left over capitals and digits", "ab QZ09x7A", {ext(kCtrlLeft)}, "ab QZ09x7A", 3, false, 0},
      {"Ctrl-Left to a word of digits", "x 2027", {ext(kCtrlLeft)}, "x 2027", 2, false, 0},
      {"Ctrl-Right over capitals and digits", "A9Zz0 b", {ext(kHome), ext(kCtrlRight)}, "A9Zz0 b", 6, false, 0},
      {"Ctrl-Right over a word of capitals", "ABC DEF", {ext(kHome), ext(kCtrlRight)}, "ABC DEF", 4, false, 0},
      {"Ctrl-Right to next word", "one two x", {ext(kHome), ext(kCtrlRight)}, "one two x", 4, false, 0},
      {"Ctrl-Right past last word to end",
       "one two",
       {ext(kHome), ext(kCtrlRight), ext(kCtrlRight)},
       "one two",
       7,
       false,
       0},
      // Words of the code page's letters: M\x81ller is Müller, \x80a is Ça, se\xA4or señor, 1\x9C 1£.
      {"Ctrl-Left over a word with ü", "M\x81ller", {ext(kCtrlLeft)}, "M\x81ller", 0, false, 0},
      {"Ctrl-Right over a word with ü", "M\x81ller x", {ext(kHome), ext(kCtrlRight)}, "M\x81ller x", 7, false, 0},
      {"Ctrl-Left to a word that starts with Ç",
       "x \x80"
       "a va",
       {ext(kCtrlLeft), ext(kCtrlLeft)},
       "x \x80"
       "a va",
       2,
       false,
       0},
      {"Ctrl-Left over ñ", "el se\xA4or", {ext(kCtrlLeft)}, "el se\xA4or", 3, false, 0},
      {"Ctrl-Left over Greek letters", "x \xE0\xE1\xE2", {ext(kCtrlLeft)}, "x \xE0\xE1\xE2", 2, false, 0},
      {"a currency sign ends a word",
       "12\x9C"
       "ab",
       {ext(kCtrlLeft)},
       "12\x9C"
       "ab",
       3,
       false,
       0},
      {"a box line ends a word",
       "ab\xC4\xC4"
       "cd",
       {ext(kHome), ext(kCtrlRight)},
       "ab\xC4\xC4"
       "cd",
       4,
       false,
       0},
      {"Ctrl-End erases to the end",
       "abcdef",
       {ext(kHome), ext(kRight), ext(kRight), ext(kCtrlEnd)},
       "ab",
       2,
       false,
       0},
      {"Esc erases everything", "abc", {Key::ordinary(kEsc)}, "", 0, false, 0},
      {"Esc switches insert off", "abc", {ext(kIns), Key::ordinary(kEsc)}, "", 0, false, 0},
      {"movement switches insert off", "abc", {ext(kIns), ext(kLeft)}, "abc", 2, false, 0},
      {"Ctrl-End switches insert off", "abc", {ext(kIns), ext(kCtrlEnd)}, "abc", 3, false, 0},
      {"Backspace keeps insert", "abc", {ext(kIns), Key::ordinary(kBackspace)}, "ab", 2, true, 0},
      {"Tab fills to a multiple of 8", "abc", {Key::ordinary(kTab)}, "abc     ", 8, false, 0},
      {"Tab at a multiple of 8 adds 8", "", {Key::ordinary(kTab)}, "        ", 8, false, 0},
      {"Tab past 8 fills to 16", "123456789", {Key::ordinary(kTab)}, "123456789       ", 16, false, 0},
      {"F1 to F12 ignored", "a", {ext(kF1), ext(kF1 + 9), ext(kF11), ext(kF12)}, "a", 1, false, 0},
      {"Up refused", "a", {ext(kUp)}, "a", 1, false, 1},
      {"Down, PgUp, PgDn refused", "a", {ext(kDown), ext(kPgUp), ext(kPgDn)}, "a", 1, false, 3},
      {"Ctrl with PgUp, PgDn, Home, Up refused, not Ctrl-End",
       "abc",
       {ext(kHome), ext(kCtrlPgUp), ext(kCtrlPgDn), ext(kCtrlHome), ext(kCtrlUp)},
       "abc",
       0,
       false,
       4},
      {"Alt with a letter refused", "a", {ext(altScanCode('x'))}, "a", 1, false, 1},
      {"unknown sequence refused", "a", {ext(kUnknownKey)}, "a", 1, false, 1},
      {"character outside the code page refused", "a", {Key::refused()}, "a", 1, false, 1},
  };
  for (const auto& c : cases) {
    // A new screen and editor for each row, so that insert mode, beeps and text from one row can't
    // reach the next.
    Editing e;
    e.type(c.before);
    for (const auto& k : c.keys) e.press(k);
    EXPECT_EQ(e.reply(), c.reply) << c.name;
    EXPECT_EQ(e.cursor(), c.cursor) << c.name;
    EXPECT_EQ(e.editor.state().insert, c.insert) << c.name;
    EXPECT_EQ(e.screen.beepCount(), c.beeps) << c.name;
    // What the screen shows is the reply, right after the prompt, and nothing after it.
    std::string shown = "    Name: " + c.reply;
    // rowText gives a row without its trailing blanks, so the expected text loses them as well;
    // for an empty reply it ends at the colon. A blank at the end of a reply, as in "ab ", is
    // therefore proved by the reply and the cursor, not by this comparison.
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(rowText(e.screen, 22), shown) << c.name;
    // Holds while the reply stays on its first row: the longest in the table ends at index 16,
    // which is column 27.
    EXPECT_EQ(e.screen.cursor().col, 11 + static_cast<int>(c.cursor)) << c.name;
  }
}

// Each control key a PC stores (all but Ctrl+C, Backspace, Tab, LF, Enter and
// Esc), fed as a key of its own: stored and shown as its glyph; the edit goes on.
TEST(LineEditor, ControlKeysFedOneByOneAreStoredAsGlyphs) {
  for (int b = 0x01; b < 0x20; ++b) {
    if (b == kCtrlC || b == kBackspace || b == kTab || b == '\n' || b == kEnter || b == kEsc) continue;
    Editing e;
    e.type("a");
    // '@' + b is the letter of the control key: 0x01 gives Ctrl+A.
    EXPECT_EQ(e.editor.feed(Key::ordinary(static_cast<std::uint8_t>(b))), LineEditor::Result::Editing)
        << "Ctrl+" << static_cast<char>('@' + b);
    // A letter after the control byte shows that the cursor moved on by one cell and that the edit
    // still takes keys.
    e.type("b");
    EXPECT_EQ(e.reply(), std::string("a") + static_cast<char>(b) + "b") << "Ctrl+" << static_cast<char>('@' + b);
    // The a is in column 11, so the control byte is in column 12. The cell holds the byte itself,
    // not a caret and a letter.
    EXPECT_EQ(e.screen.cell(22, 12), b) << "Ctrl+" << static_cast<char>('@' + b);
    EXPECT_EQ(e.screen.beepCount(), 0) << "Ctrl+" << static_cast<char>('@' + b);
  }
}

// A run of characters taken at once leaves exactly what typing them one by one does.
TEST(LineEditor, ARunOfCharactersIsTheSameAsEachKey) {
  // The typed text and the keys bring two editors to the same state; after that one gets the run
  // key by key and the other gets it whole. In the wrapping row, 10 cells and 150 letters end rows
  // 22 and 23 exactly, so the run of 100 fills row 24 and needs 20 cells more, which takes a
  // scroll in the middle of the run.
  struct Case {
    const char* name;
    std::string before;
    std::vector<Key> keys;
    std::string run;
    bool masked;
  } cases[] = {
      {"at the end", "ab", {}, "cdef", false},
      {"in the middle, overwriting", "abcdef", {ext(kHome), ext(kRight)}, "XY", false},
      {"in the middle, inserting", "abcdef", {ext(kHome), ext(kIns)}, "XY", false},
      {"past 255 bytes", std::string(250, 'a'), {}, "0123456789", false},
      {"wrapping and scrolling past row 24", std::string(150, 'w'), {}, std::string(100, 'x'), false},
      {"a control glyph",
       "",
       {},
       "a\x01"
       "b",
       false},
      {"masked", "pw", {}, "secret", true},
  };
  for (const auto& c : cases) {
    Editing one, run;
    // Masking is set before the first letter, so that the text typed ahead of the run is masked
    // too.
    one.editor.setMasked(c.masked);
    run.editor.setMasked(c.masked);
    for (Editing* e : {&one, &run}) {
      e->type(c.before);
      for (const Key& k : c.keys) e->press(k);
    }
    one.type(c.run);
    run.editor.typeText(c.run);
    EXPECT_EQ(run.reply(), one.reply()) << c.name;
    EXPECT_EQ(run.cursor(), one.cursor()) << c.name;
    // This matters for the row past 255 bytes: 250 letters leave room for five of the ten, and the
    // other five are refused with a beep apiece. The run taken at once has to beep as often.
    EXPECT_EQ(run.screen.beepCount(), one.screen.beepCount()) << c.name;
    EXPECT_EQ(test::screenRows(run.screen), test::screenRows(one.screen)) << c.name;
    EXPECT_EQ(run.screen.cursor().row, one.screen.cursor().row) << c.name;
    EXPECT_EQ(run.screen.cursor().col, one.screen.cursor().col) << c.name;
  }
}

// Tab near the end of a row: the blanks go up to the next multiple of eight
// of the reply, wrapping onto the next row, and the cursor follows them.
TEST(LineEditor, TabFromTheLastColumnsOfARow) {
  // The reply starts at column 11; these put the cursor in columns 73 to 80.
  for (size_t typed = 62; typed <= 69; ++typed) {
    Editing e;
    e.type(std::string(typed, 'a'));
    e.press(Key::ordinary(kTab));
    // The division drops the rest, so a reply already at a multiple of eight gets eight more: 62
    // and 63 go to 64, 64 to 69 go to 72.
    size_t wanted = (typed / 8 + 1) * 8;
    EXPECT_EQ(e.reply(), std::string(typed, 'a') + std::string(wanted - typed, ' ')) << "column " << 11 + typed;
    EXPECT_EQ(e.cursor(), wanted) << "column " << 11 + typed;
    // Ten cells stand before the reply. With 62 letters the offset is 74, so the cursor is on row
    // 22, column 75; with 64 it is 82, so row 23, column 3.
    int offset = 10 + static_cast<int>(wanted);  // cells from column 1 of row 22
    EXPECT_EQ(e.screen.cursor().row, 22 + offset / 80) << "column " << 11 + typed;
    EXPECT_EQ(e.screen.cursor().col, offset % 80 + 1) << "column " << 11 + typed;
    // Row 22 has room for 70 characters of the reply, and at most 69 are letters here. The blanks
    // of the Tab don't show in rowText, so row 23 reads as empty even when the cursor stands on
    // it.
    EXPECT_EQ(rowText(e.screen, 22), "    Name: " + std::string(std::min<size_t>(typed, 70), 'a'))
        << "column " << 11 + typed;
    EXPECT_EQ(rowText(e.screen, 23), "") << "column " << 11 + typed;
    EXPECT_EQ(e.screen.beepCount(), 0) << "column " << 11 + typed;
  }
}

// The cursor is at the first character when Enter comes, and still the whole reply is kept, not
// the part left of the cursor. feed() reports the end of the edit; after accept() the cursor is
// hidden and waits in column 1 of the row below the reply.
TEST(LineEditor, EnterAcceptsWhereverTheCursorIs) {
  Editing e;
  e.type("abc").press(ext(kHome));
  EXPECT_EQ(e.editor.feed(enter()), LineEditor::Result::Accepted);
  e.editor.accept();
  EXPECT_EQ(e.reply(), "abc");
  EXPECT_FALSE(e.screen.cursor().visible);
  EXPECT_EQ(e.screen.cursor().row, 23);
  EXPECT_EQ(e.screen.cursor().col, 1);
}

// An edit starts in overwrite mode, which has the underline. Ins changes the shape with the same
// key press, before anything else is typed.
TEST(LineEditor, CursorShownWhileEditingAndShapedByMode) {
  Editing e;
  EXPECT_TRUE(e.screen.cursor().visible);
  EXPECT_EQ(e.screen.cursor().shape, CursorShape::Underline);
  e.press(ext(kIns));
  EXPECT_EQ(e.screen.cursor().shape, CursorShape::HalfBlock);
}

// The beep count is never set back, so each refused key raises it by exactly one. Right and Tab
// are refused here as well, because both would add blanks to a full reply.
TEST(LineEditor, The256thCharacterIsRefusedWithABeep) {
  Screen s;
  s.place(1, 1);
  LineEditor ed(s);
  ed.start();
  for (int i = 0; i < 255; ++i) ed.feed(Key::ordinary(static_cast<std::uint8_t>('a' + i % 26)));
  EXPECT_EQ(s.beepCount(), 0);
  ed.feed(Key::ordinary('!'));
  EXPECT_EQ(s.beepCount(), 1);
  ed.feed(ext(kRight));  // Right at the end would append a blank
  EXPECT_EQ(s.beepCount(), 2);
  // Home comes before Ins because a movement key switches insert mode off.
  ed.feed(ext(kHome));
  ed.feed(ext(kIns));
  ed.feed(Key::ordinary('!'));
  EXPECT_EQ(s.beepCount(), 3) << "insert mode cannot grow a full reply either";
  ed.feed(Key::ordinary(kTab));
  EXPECT_EQ(s.beepCount(), 4);
  EXPECT_EQ(ed.state().reply.size(), 255u);
  EXPECT_EQ(ed.state().reply.front(), 'a');
  // The second Ins goes back to overwriting. The refused keys left the cursor at index 0, so the
  // next character replaces the first letter and the length stays 255.
  ed.feed(ext(kIns));
  ed.feed(Key::ordinary('!'));
  EXPECT_EQ(ed.state().reply.front(), '!') << "overwriting stays possible";
}

TEST(LineEditor, ReplyWrapsPastColumn80AndScrollsPastRow24) {
  Screen s;
  // A mark on row 25, which is outside the part that scrolls: it has to be there unchanged after
  // the scroll.
  s.putGlyph(25, 1, 'Z');
  s.place(23, 71);
  s.writeText("Prompt: ");  // ends at column 78
  LineEditor ed(s);
  ed.start();
  std::string text(100, 'x');
  for (int i = 0; i < 100; ++i) text[i] = static_cast<char>('a' + i % 26);
  for (char c : text) ed.feed(Key::ordinary(static_cast<std::uint8_t>(c)));
  // 2 characters end row 23, 80 fill row 24, the last 18 need a row more: one scroll.
  EXPECT_EQ(s.scrollCount(), 1);
  EXPECT_EQ(rowText(s, 22).substr(70), "Prompt: " + text.substr(0, 2));
  EXPECT_EQ(rowText(s, 23), text.substr(2, 80));
  EXPECT_EQ(rowText(s, 24), text.substr(82));
  EXPECT_EQ(rowText(s, 25), "Z");
  // Deleting from the front pulls the wrapped text back.
  ed.feed(ext(kHome));
  // One letter fewer moves the rest back across both row ends: 99 letters are left, 2 on row 22,
  // 80 on row 23 and 17 on row 24. The cursor is at the reply's first position, which the scroll
  // moved from row 23 to row 22.
  ed.feed(ext(kDel));
  EXPECT_EQ(rowText(s, 24), text.substr(83));
  EXPECT_EQ(s.cursor().row, 22);
  EXPECT_EQ(s.cursor().col, 79);
  ed.feed(enter());
  // The cursor is on row 22, but the new row goes below the end of the reply. That end is on row
  // 24, so one more scroll is needed.
  ed.accept();
  EXPECT_EQ(s.scrollCount(), 2) << "the row below the reply is a new one";
  EXPECT_EQ(s.cursor().row, 24);
  EXPECT_EQ(s.cursor().col, 1);
}

// A prompt of three columns on row 24, the last row that scrolls, and n letters typed after it.
struct OnRow24 {
  // The reply starts in column 4, so n letters leave the cursor n columns further: 76 put it in
  // column 80, and 77 fill the row and push it past the end.
  explicit OnRow24(int n) : ed(s) {
    s.place(24, 1);
    s.writeText("P: ");
    ed.start();
    for (int i = 0; i < n; ++i) ed.feed(Key::ordinary('y'));
  }
  // The screen has to stay above the editor, whose initialiser uses it.
  Screen s;
  LineEditor ed;
};

TEST(LineEditor, AReplyThatLeavesTheCursorInColumn80OfRow24DoesNotScroll) {
  OnRow24 row(76);
  Screen& s = row.s;
  EXPECT_EQ(s.scrollCount(), 0);
  EXPECT_EQ(s.cursor().row, 24);
  EXPECT_EQ(s.cursor().col, 80);
}

// The letter in column 80 leaves no cell for the cursor on its row, so the scroll happens while
// typing, not at Enter. Enter then uses the empty row that is already there; a second scroll would
// leave a blank line after the reply.
TEST(LineEditor, ReplyEndingAtColumn80OnRow24KeepsTheCursorOnScreen) {
  OnRow24 row(77);
  Screen& s = row.s;
  LineEditor& ed = row.ed;
  EXPECT_EQ(s.scrollCount(), 1);
  EXPECT_EQ(s.cursor().row, 24);
  EXPECT_EQ(s.cursor().col, 1);
  ed.feed(enter());
  ed.accept();
  EXPECT_EQ(s.scrollCount(), 1) << "the row below the reply is already there";
  EXPECT_EQ(s.cursor().row, 24);
}

// The comma makes the first reply invalid. The prompt is on row 22, Enter leads to row 23, the
// message goes to row 24 and the new prompt needs a scroll; the second Enter scrolls again. That
// moves the first prompt to row 20 and the message to row 22. The second reply is shown as typed,
// with its leading blank, but is returned without the blanks around it.
TEST(Prompt, InvalidReplyAsksAgainFromTheNextRowAfterOneScroll) {
  Screen s;
  ScriptedKeys keys;
  keys.type("a,b").press(enter()).type(" ok ").press(enter());
  s.place(22, 5);
  EXPECT_EQ(promptedReply(s, keys, "Enter Forum Name (CIS Page): "), "ok");
  EXPECT_EQ(s.scrollCount(), 2) << "one for the message, one for the second reply's Enter";
  EXPECT_EQ(rowText(s, 20), "    Enter Forum Name (CIS Page): a,b");
  EXPECT_EQ(rowText(s, 21), "");
  EXPECT_EQ(rowText(s, 22), "Redo from start");
  EXPECT_EQ(rowText(s, 23), "Enter Forum Name (CIS Page):  ok");
  EXPECT_EQ(s.cursor().row, 24);
}

// The keys are queued before the prompt is written; asking must not throw them away.
TEST(Prompt, TypeAheadBecomesTheReply) {
  Screen s;
  ScriptedKeys keys;
  keys.type("typed early").press(enter());
  EXPECT_EQ(promptedReply(s, keys, "Q: "), "typed early");
}

// Home puts the cursor on the a before the break, so the row shows that *Break* goes after the
// whole text and doesn't overwrite it from the cursor. The keys queued after the break are
// dropped, so that they can't answer a later question.
TEST(Prompt, BreakShowsBreakAfterTheTextAndEmptiesTheKeyboard) {
  for (Key breakKey : {Key::ordinary(kCtrlC), Key::breakKey()}) {
    Screen s;
    ScriptedKeys keys;
    keys.type("abcd").press(ext(kHome)).press(breakKey).type("left over");
    s.place(22, 5);
    EXPECT_THROW(promptedReply(s, keys, "Enter cmd filename: "), BreakRequested);
    EXPECT_EQ(rowText(s, 22), "    Enter cmd filename: abcd*Break*");
    EXPECT_EQ(keys.remaining(), 0u);
    EXPECT_FALSE(s.cursor().visible);
  }
}

}  // namespace
}  // namespace qz
