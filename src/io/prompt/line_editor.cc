#include "io/prompt/line_editor.h"

#include <algorithm>

#include "io/cp437.h"

namespace qz {
namespace {

constexpr int kCols = Screen::kCols;
constexpr int kLastCell = Screen::kTextRows * kCols - 1;  // row 24, column 80

// Words are letters and digits of the code page (Müller is one word), whatever the locale.
bool isWordByte(char c) { return cp437::isLetterOrDigit(static_cast<std::uint8_t>(c)); }

}  // namespace

void LineEditor::start() {
  st_ = EditState{};
  const Cursor& cur = screen_.cursor();
  st_.promptEndRow = cur.row;
  st_.promptEndCol = cur.col;
  st_.start = (cur.row - 1) * kCols + (cur.col - 1);  // column 81 is the next row's first cell
  keepOnScreen();
  show(0, 0);
  placeCursor();
}

LineEditor::Result LineEditor::feed(const Key& key) {
  if (key.kind == Key::Kind::Break) return Result::Break;
  if (key.isOrdinary() && key.byte() == kCtrlC) return Result::Break;
  if (key.isOrdinary() && key.byte() == kEnter) {
    st_.insert = false;
    return Result::Accepted;
  }
  if (!handle(key)) screen_.beep();
  placeCursor();
  return Result::Editing;
}

void LineEditor::typeText(std::string_view text) {
  auto& r = st_.reply;
  if (st_.cursor == r.size()) {
    // At the end, overwrite and insert both append: all that fits in one step.
    size_t old = r.size();
    size_t fits = std::min(text.size(), kMaxReply - old);
    r.append(text.substr(0, fits));
    st_.cursor = r.size();
    show(old, old);
    for (size_t i = fits; i < text.size(); ++i) screen_.beep();  // past 255 bytes
  } else {
    for (char c : text) {
      if (!type(static_cast<std::uint8_t>(c))) screen_.beep();
    }
  }
  placeCursor();
}

bool LineEditor::handle(const Key& key) {
  if (key.kind == Key::Kind::Refused) return false;
  if (key.isExtended()) return handleExtended(key.byte());
  if (key.isOrdinary()) return handleOrdinary(key.byte());
  return false;
}

bool LineEditor::handleOrdinary(std::uint8_t b) {
  switch (b) {
    case kBackspace: return backspace();
    case kTab: return tab();
    case kEsc: st_.insert = false; return erase(0, st_.reply.size());
    case 0x00:
    case '\n': return false;  // a reply never holds a byte that ends or splits a line
    default: return type(b);  // other control bytes are stored and shown as glyphs
  }
}

bool LineEditor::handleExtended(std::uint8_t scan) {
  if (isFunctionKey(scan)) return true;  // ignored, with or without Shift, Ctrl or Alt
  switch (scan) {
    case kLeft: return moveTo(st_.cursor == 0 ? 0 : st_.cursor - 1);
    case kRight: return right();
    case kHome: return moveTo(0);
    case kEnd: return moveTo(st_.reply.size());
    case kCtrlLeft: return moveTo(previousWordStart());
    case kCtrlRight: return moveTo(nextWordStart());
    case kCtrlEnd:
      st_.insert = false;
      erase(st_.cursor, st_.reply.size() - st_.cursor);
      return true;
    case kDel: return st_.cursor < st_.reply.size() ? erase(st_.cursor, 1) : true;
    case kIns: st_.insert = !st_.insert; return true;
    default: return false;  // Up, Down, PgUp, PgDn, Alt keys and the rest
  }
}

bool LineEditor::type(std::uint8_t b) {
  auto& r = st_.reply;
  bool grows = st_.insert || st_.cursor == r.size();
  if (grows && r.size() >= kMaxReply) return false;
  size_t old = r.size();
  char c = static_cast<char>(b);
  if (grows && st_.cursor == old) {
    r.push_back(c);  // typing at the end, the common case
  } else if (grows) {
    r.insert(st_.cursor, 1, c);
  } else {
    r[st_.cursor] = c;
  }
  ++st_.cursor;
  show(st_.cursor - 1, old);
  return true;
}

bool LineEditor::tab() {
  size_t blanksWanted = 8 - st_.cursor % 8;
  for (size_t i = 0; i < blanksWanted; ++i) {
    if (!type(' ')) return false;
  }
  return true;
}

bool LineEditor::backspace() {
  if (st_.cursor > 0) {
    --st_.cursor;
    return erase(st_.cursor, 1);
  }
  return st_.reply.empty() || erase(0, 1);
}

bool LineEditor::erase(size_t at, size_t count) {
  size_t old = st_.reply.size();
  st_.reply.erase(at, count);
  st_.cursor = std::min(st_.cursor, st_.reply.size());
  show(at, old);
  return true;
}

bool LineEditor::moveTo(size_t index) {
  st_.insert = false;
  st_.cursor = index;
  return true;
}

bool LineEditor::right() {
  if (st_.cursor < st_.reply.size()) return moveTo(st_.cursor + 1);
  st_.insert = false;
  return type(' ');  // Right at the end appends a blank
}

size_t LineEditor::previousWordStart() const {
  size_t i = st_.cursor;
  while (i > 0 && !isWordByte(st_.reply[i - 1])) --i;
  while (i > 0 && isWordByte(st_.reply[i - 1])) --i;
  return i;
}

size_t LineEditor::nextWordStart() const {
  size_t i = st_.cursor, n = st_.reply.size();
  while (i < n && isWordByte(st_.reply[i])) ++i;
  while (i < n && !isWordByte(st_.reply[i])) ++i;
  return i;
}

void LineEditor::keepOnScreen() {
  // The cell after the reply holds the cursor at the end, so it must fit too.
  while (st_.start + static_cast<int>(st_.reply.size()) > kLastCell) {
    screen_.scrollTextWindow();
    st_.start -= kCols;
    ++st_.scrolls;
  }
}

void LineEditor::show(size_t from, size_t oldSize) {
  keepOnScreen();
  size_t until = std::max(oldSize, st_.reply.size());
  // The reply's cells follow one another, from row to row: the bytes shown
  // go in one piece when all of them are on the screen.
  int first = st_.start + static_cast<int>(from);
  if (!masked_ && from < st_.reply.size() && first >= 0 &&
      st_.start + static_cast<int>(st_.reply.size()) <= kLastCell + 1) {
    screen_.putGlyphs(first / kCols + 1, first % kCols + 1, std::string_view(st_.reply).substr(from));
    from = st_.reply.size();
  }
  for (size_t i = from; i < until; ++i) {
    int cell = st_.start + static_cast<int>(i);
    if (cell < 0) continue;
    if (cell > kLastCell) break;  // the cells after it are further on still
    std::uint8_t glyph = ' ';
    if (i < st_.reply.size()) glyph = masked_ ? '*' : static_cast<std::uint8_t>(st_.reply[i]);
    int row = cell / kCols + 1, col = cell % kCols + 1;
    if (screen_.cell(row, col) != glyph) screen_.putGlyph(row, col, glyph);
  }
}

void LineEditor::placeCursor() {
  int cur = st_.start + static_cast<int>(st_.cursor);
  screen_.place(cur / kCols + 1, cur % kCols + 1);
  screen_.setCursorShape(st_.insert ? CursorShape::HalfBlock : CursorShape::Underline);
  screen_.setCursorVisible(true);
}

void LineEditor::placeAfterText() {
  if (st_.reply.empty()) {
    screen_.place(st_.promptEndRow - st_.scrolls, st_.promptEndCol);
    return;
  }
  int last = st_.start + static_cast<int>(st_.reply.size()) - 1;
  screen_.place(last / kCols + 1, last % kCols + 2);  // column 81 after a full row
}

void LineEditor::accept() {
  screen_.setCursorVisible(false);
  placeAfterText();
  screen_.lineEnd();
}

void LineEditor::breakOff() {
  placeAfterText();
  screen_.writeText("*Break*");
  screen_.setCursorVisible(false);
}

}  // namespace qz
