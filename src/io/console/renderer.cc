#include "io/console/renderer.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "io/console/cell_glyph.h"

namespace qz {
namespace {

// The first column from `from` on where the two rows differ, or 81 for none:
// eight cells at a time, as a frame after a key changes one or two.
int nextDifference(const std::uint8_t* model, const std::uint8_t* shown, int from) {
  int i = from - 1;
  for (; i + 8 <= Screen::kCols; i += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, model + i, 8);
    std::memcpy(&b, shown + i, 8);
    if (a != b) break;
  }
  while (i < Screen::kCols && model[i] == shown[i]) ++i;
  return i + 1;
}

// The last column from `from` on where the two rows differ.
int lastDifference(const std::uint8_t* model, const std::uint8_t* shown, int from) {
  int end = Screen::kCols;  // cells from..end hold the difference
  while (end - 8 >= from && std::memcmp(model + end - 8, shown + end - 8, 8) == 0) end -= 8;
  while (end > from && model[end - 1] == shown[end - 1]) --end;
  return end;
}

// Eight cells at a time, as the rows are mostly blanks.
bool blank(const std::uint8_t* cells, int n) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, cells + i, 8);
    if (word != kBlanks) return false;
  }
  for (; i < n; ++i) {
    if (cells[i] != ' ') return false;
  }
  return true;
}

// The first column of the row's blank tail, or 81 when its last cell shows something.
int blankTail(const std::uint8_t* cells) {
  int from = Screen::kCols + 1;
  while (from > 1 && cells[from - 2] == ' ') --from;
  return from;
}

// The cells deleted (less than 0) or inserted (more than 0) at `first` that
// line the rest of the shown row up with the model, or 0 for none. A change of
// a cell or two, as typing at the end of a reply, is drawn as it is.
int tailShift(const std::uint8_t* model, const std::uint8_t* shown, int first, bool canDelete, bool canInsert) {
  constexpr int kWorthShifting = 3;
  if (lastDifference(model, shown, first) - first < kWorthShifting) return 0;
  constexpr int kMaxShift = 8;           // a Tab inserts up to eight blanks
  int tail = Screen::kCols - first + 1;  // cells from the first difference on
  const std::uint8_t* m = model + first - 1;
  const std::uint8_t* v = shown + first - 1;
  for (int k = 1; k <= kMaxShift && k < tail; ++k) {
    if (canDelete && std::memcmp(m, v + k, tail - k) == 0 && blank(m + tail - k, k)) return -k;
    if (canInsert && std::memcmp(m + k, v, tail - k) == 0) return k;
  }
  return 0;
}

constexpr size_t kCountedLeast = 2, kPlacedLeast = 3;  // a command and its numbers
const std::string kNoLead;

}  // namespace

// The cheapest way yet to move the cursor. A way is only made when it could
// be shorter than the best one yet, and steps, whose length is known
// beforehand, only once they are the best.
class Renderer::Ways {
 public:
  bool worth(size_t least) const { return bestSize_ > least; }
  void consider(std::string way) {
    if (!way.empty() && way.size() < bestSize_) {
      bestSize_ = way.size();
      best_ = std::move(way);
      stepLead_ = nullptr;
    }
  }
  // `count` times `unit` after `lead`; lead and unit outlive this.
  void considerSteps(const std::string& lead, const std::string& unit, size_t count) {
    size_t size = lead.size() + count * unit.size();
    if (!unit.empty() && worth(size)) {
      bestSize_ = size;
      stepLead_ = &lead;
      step_ = &unit;
      stepCount_ = count;
    }
  }
  void write(std::string& out) const {
    if (stepLead_ == nullptr) {
      out += best_;
      return;
    }
    out += *stepLead_;
    for (size_t i = 0; i < stepCount_; ++i) out += *step_;
  }

 private:
  std::string best_;
  size_t bestSize_ = SIZE_MAX;
  const std::string* stepLead_ = nullptr;  // set: the best is stepCount_ steps after it
  const std::string* step_ = nullptr;
  size_t stepCount_ = 0;
};

Renderer::Renderer(TermCaps caps) : caps_(std::move(caps)) {}

void Renderer::switchLineDrawing(bool& lineDrawing, bool on, std::string& out) const {
  if (on == lineDrawing) return;
  out += on ? caps_.acsOn : caps_.acsOff;
  lineDrawing = on;
}

void Renderer::putGlyph(bool& lineDrawing, std::uint8_t b, std::string& out) const {
  CellGlyph g = cellGlyph(caps_, b);
  switchLineDrawing(lineDrawing, g.lineDrawing, out);
  out += g.text;
}

// The cheapest way the description gives from where the cursor stands: on
// the same row a step or a count left or right, the cells on the way written
// again, a column, a carriage return first; or the full placement.
void Renderer::moveTo(Shown& shown, int row, int col, std::string& out) const {
  bool sameRow = shown.cursorKnown && shown.row == row;
  if (sameRow && shown.col == col) return;
  if (sameRow && col == shown.col - 1 && caps_.cub1.size() == 1) {
    out += caps_.cub1;  // one byte, as after Backspace or Left: nothing is shorter
  } else {
    Ways ways;
    if (sameRow) {
      alongRow(shown, shown.col, col, kNoLead, ways);
      if (caps_.hpa && ways.worth(kCountedLeast)) ways.consider(caps_.hpa(col));
      if (!caps_.cr.empty() && col < shown.col && ways.worth(caps_.cr.size())) alongRow(shown, 1, col, caps_.cr, ways);
    }
    if (ways.worth(kPlacedLeast)) ways.consider(caps_.moveTo(row, col));
    ways.write(out);
  }
  shown.cursorKnown = true;
  shown.row = row;
  shown.col = col;
}

// The ways along the cursor's row from column `from`, after `lead`: steps,
// the cells on the way written again, or a count.
void Renderer::alongRow(const Shown& shown, int from, int col, const std::string& lead, Ways& ways) const {
  int n = col - from;
  if (n == 0) return ways.consider(lead);
  auto count = static_cast<size_t>(n < 0 ? -n : n);
  ways.considerSteps(lead, n < 0 ? caps_.cub1 : caps_.cuf1, count);
  if (n > 0 && ways.worth(lead.size() + count)) {  // each cell costs a byte at least
    // Written again as shown, leaving line drawing as it was.
    bool lineDrawing = shown.lineDrawing;
    std::string cells = lead;
    const std::uint8_t* row = shown.cellsOf(shown.row);
    for (int c = from; c < col; ++c) putGlyph(lineDrawing, row[c - 1], cells);
    switchLineDrawing(lineDrawing, shown.lineDrawing, cells);
    ways.consider(std::move(cells));
  }
  const auto& counted = n < 0 ? caps_.cub : caps_.cuf;
  if (counted && ways.worth(lead.size() + kCountedLeast)) ways.consider(lead + counted(static_cast<int>(count)));
}

// A window too small for the screen shows a notice, and below it as many of
// the last rows as fit, so a question waiting for an answer is still seen.
std::string Renderer::smallView(const Screen& screen, int rows, int cols, bool withNotice) {
  std::string out;
  int line = 1;
  if (withNotice) {
    out += caps_.moveTo(1, 1);
    std::string text = kSmallWindowNotice;
    if (static_cast<int>(text.size()) > cols) text.resize(static_cast<size_t>(std::max(cols, 0)));
    out += text;
    ++line;
  }
  int last = std::max(screen.lastUsedRow(), screen.cursor().row);
  int count = std::min(last, rows - line + 1);
  for (int r = last - count + 1; r <= last; ++r, ++line) {
    std::string_view row = screen.row(r);
    size_t end = row.find_last_not_of(' ');
    if (end == std::string_view::npos) continue;
    out += caps_.moveTo(line, 1);
    for (size_t c = 0; c <= end && static_cast<int>(c) < cols; ++c) {
      putGlyph(shown_.lineDrawing, static_cast<std::uint8_t>(row[c]), out);
    }
  }
  switchLineDrawing(shown_.lineDrawing, false, out);
  return out;
}

std::string Renderer::smallFrame(Screen& screen, int termRows, int termCols) {
  std::string out;
  std::string view = smallView(screen, termRows, termCols, true);
  if (!noticeUp_ || view != smallShown_) {
    out += caps_.resetAttributes + caps_.clear + view;
    smallShown_ = std::move(view);
  }
  if (cursorVisible_) {
    out += caps_.hideCursor;  // it would stand on the notice
    cursorVisible_ = false;
  }
  noticeUp_ = true;
  known_ = false;
  shown_.cursorKnown = false;
  if (screen.takeBeeps() > 0) out += caps_.bell;
  return out;
}

// At start, and after a resume: whatever ran meanwhile may have changed the
// character sets and attributes, and what the terminal shows.
void Renderer::startAfresh(std::string& out) {
  out += caps_.enableAcs;
  out += caps_.resetAttributes;
  out += caps_.clear;
  shown_.cells.fill(' ');
  shown_.lineDrawing = false;
  shown_.cursorKnown = true;
  shown_.row = shown_.col = 1;
  known_ = true;
  noticeUp_ = false;
}

std::string Renderer::frame(Screen& screen, int termRows, int termCols) {
  // The keypad sends the keys the description names once it is told to: at
  // start, and after a resume, since whatever ran meanwhile may have reset it.
  std::string out;
  if (!keypadSent_) out += caps_.keypadOn;
  keypadSent_ = true;
  if (termRows < Screen::kRows || termCols < Screen::kCols) return out + smallFrame(screen, termRows, termCols);
  if (!known_) startAfresh(out);
  if (cursorVisible_ && !screen.cursor().visible) {
    out += caps_.hideCursor;
    cursorVisible_ = false;
  }
  drawCells(screen, out);
  switchLineDrawing(shown_.lineDrawing, false, out);
  placeCursor(screen, out);
  if (screen.takeBeeps() > 0) out += caps_.bell;
  return out;
}

void Renderer::drawCells(const Screen& screen, std::string& out) {
  for (int r = 1; r <= Screen::kRows; ++r) {
    // One compare tells that none of the rest changed, as in most frames after a key.
    std::string_view rest = screen.rowsFrom(r);
    if (std::memcmp(rest.data(), shown_.cellsOf(r), rest.size()) == 0) break;
    drawRow(screen, r, out);
  }
}

// A row whose tail moved left or right by a few cells, as after a deletion or
// an insertion in a reply, costs one edit of the terminal's and the cells that
// still differ; a row whose tail became blanks, as after Ctrl-End in a reply,
// may cost an erase to the end of the row where blanks written over the old
// cells would need the cursor's way back too. Each way is drawn on a copy of
// what the terminal shows, and the one that sends fewest bytes, counting the
// cursor's way to where it is shown after, is kept.
void Renderer::drawRow(const Screen& screen, int r, std::string& out) {
  const auto* model = reinterpret_cast<const std::uint8_t*>(screen.row(r).data());
  int first = nextDifference(model, shown_.cellsOf(r), 1);
  if (first > Screen::kCols) return;
  int shift = tailShift(model, shown_.cellsOf(r), first, bool(caps_.dch), bool(caps_.ich));
  bool erasing = erasingMayPay(model, shown_.cellsOf(r), first);
  int blankHead = erasingHeadMayPay(model, shown_.cellsOf(r));
  if (shift == 0 && !erasing && blankHead == 0) return drawDifferences(shown_, model, r, first, out);

  Shown best = shown_;
  std::string bestBytes;
  drawDifferences(best, model, r, first, bestBytes);
  size_t bestCost = costWithCursor(screen, best, bestBytes);
  auto consider = [&](Shown& trial, std::string& bytes) {
    if (size_t cost = costWithCursor(screen, trial, bytes); cost < bestCost) {
      best = trial;
      bestBytes.swap(bytes);
      bestCost = cost;
    }
  };
  if (erasing) {
    // The cells before the model's blank tail as the model has them, then el
    // where that tail starts, which may be left of the first difference.
    int from = blankTail(model);
    std::array<std::uint8_t, Screen::kCols> head;
    std::memcpy(head.data(), model, static_cast<size_t>(from - 1));
    std::memcpy(head.data() + from - 1, shown_.cellsOf(r) + from - 1, static_cast<size_t>(Screen::kCols - from + 1));
    Shown erased = shown_;
    std::string erasedBytes;
    if (int f = nextDifference(head.data(), erased.cellsOf(r), 1); f <= Screen::kCols) {
      drawDifferences(erased, head.data(), r, f, erasedBytes);
    }
    moveTo(erased, r, from, erasedBytes);
    erasedBytes += caps_.el;
    std::memset(erased.cellsOf(r) + from - 1, ' ', static_cast<size_t>(Screen::kCols - from + 1));
    consider(erased, erasedBytes);
  }
  if (blankHead != 0) {
    // The row's blank head erased from its last cell back to the start.
    Shown erased = shown_;
    std::string erasedBytes;
    moveTo(erased, r, blankHead, erasedBytes);
    erasedBytes += caps_.el1;
    std::memset(erased.cellsOf(r), ' ', static_cast<size_t>(blankHead));
    if (int f = nextDifference(model, erased.cellsOf(r), 1); f <= Screen::kCols) {
      drawDifferences(erased, model, r, f, erasedBytes);
    }
    consider(erased, erasedBytes);
  }
  if (shift != 0) {
    Shown edited = shown_;
    std::string editedBytes;
    shiftCells(edited, r, first, shift, editedBytes);
    drawDifferences(edited, model, r, nextDifference(model, edited.cellsOf(r), first), editedBytes);
    consider(edited, editedBytes);
  }
  shown_ = best;
  out += bestBytes;
}

// Whether an erase to the end of the row may beat the plain way: the terminal
// still shows something where the model's row has its blank tail, and the
// plain way's blanks and the way back over them could cost more than el (not
// so for one cell, as after Backspace at the end of a reply).
bool Renderer::erasingMayPay(const std::uint8_t* model, const std::uint8_t* shown, int first) const {
  if (caps_.el.empty()) return false;
  // Most frames after a key end in a cell written, or blank one or two: no
  // erase can pay, and that is told by the last change alone.
  int lastChange = lastDifference(model, shown, first);
  auto el = static_cast<int>(caps_.el.size());
  if (model[lastChange - 1] != ' ' || 2 * (lastChange - first + 1) <= el) return false;
  int from = blankTail(model);
  if (from > Screen::kCols) return false;
  int last = Screen::kCols;  // the last cell of the tail the terminal shows something in
  while (last >= from && shown[last - 1] == ' ') --last;
  int firstShown = from;  // and the first
  while (firstShown <= last && shown[firstShown - 1] == ' ') ++firstShown;
  return 2 * (last - firstShown + 1) > el;
}

// The last column of the model row's blank head where the terminal still
// shows something there, so that erasing to the start of the row may beat
// writing the blanks; 0 for none.
int Renderer::erasingHeadMayPay(const std::uint8_t* model, const std::uint8_t* shown) const {
  if (caps_.el1.empty()) return 0;
  int head = 0;  // the model's row is blank up to here
  while (head < Screen::kCols && model[head] == ' ') ++head;
  if (head == 0 || head == Screen::kCols) return 0;
  // Blanks written over fewer cells than el1 has bytes are never longer.
  int first = 0;  // the first cell of the head the terminal shows something in
  while (first < head && shown[first] == ' ') ++first;
  return head - first > static_cast<int>(caps_.el1.size()) ? head : 0;
}

// The terminal's own deletion or insertion of cells at `first`: the rest of
// the row moves left or right, and blanks come in.
void Renderer::shiftCells(Shown& shown, int r, int first, int shift, std::string& out) const {
  moveTo(shown, r, first, out);
  std::uint8_t* cells = shown.cellsOf(r);
  int tail = Screen::kCols - first + 1;
  if (shift < 0) {
    std::string steps;
    for (int i = 0; i < -shift; ++i) steps += caps_.dch1;
    std::string counted = caps_.dch(-shift);
    out += !caps_.dch1.empty() && steps.size() <= counted.size() ? steps : counted;
    std::memmove(cells + first - 1, cells + first - 1 - shift, static_cast<size_t>(tail + shift));
    std::memset(cells + Screen::kCols + shift, ' ', static_cast<size_t>(-shift));
  } else {
    out += caps_.ich(shift);
    std::memmove(cells + first - 1 + shift, cells + first - 1, static_cast<size_t>(tail - shift));
    std::memset(cells + first - 1, ' ', static_cast<size_t>(shift));
  }
}

// A row's bytes and the cursor's way on after them to where the screen shows
// it. The way is worked out from the shown cursor, which is put back after: no
// copy of the cells for each way weighed.
size_t Renderer::costWithCursor(const Screen& screen, Shown& shown, const std::string& bytes) const {
  const Cursor& cur = screen.cursor();
  std::string way;
  if (cur.visible) {
    bool known = shown.cursorKnown;
    int row = shown.row, col = shown.col;
    moveTo(shown, cur.row, std::min(cur.col, Screen::kCols), way);
    shown.cursorKnown = known, shown.row = row, shown.col = col;
  }
  return bytes.size() + way.size();
}

void Renderer::drawDifferences(Shown& shown, const std::uint8_t* model, int r, int first, std::string& out) const {
  std::uint8_t* cells = shown.cellsOf(r);
  for (int c = first; c <= Screen::kCols; c = nextDifference(model, cells, c + 1)) {
    // Blanks to the end of the row: erasing them is one string, when writing
    // them over what shows would take more (something shows past el's length).
    int tail = Screen::kCols - c + 1;
    auto el = static_cast<int>(caps_.el.size());
    if (el > 0 && el < tail && blank(model + c - 1, tail) && !blank(cells + c - 1 + el, tail - el)) {
      moveTo(shown, r, c, out);
      out += caps_.el;
      std::memset(cells + c - 1, ' ', static_cast<size_t>(tail));
      return;
    }
    // Along a row the switch in or out of line drawing goes first: a motion
    // does not mind it, and cells written again on the way may then be plain.
    CellGlyph g = cellGlyph(caps_, model[c - 1]);
    if (shown.cursorKnown && shown.row == r) switchLineDrawing(shown.lineDrawing, g.lineDrawing, out);
    moveTo(shown, r, c, out);
    switchLineDrawing(shown.lineDrawing, g.lineDrawing, out);
    out += g.text;
    cells[c - 1] = model[c - 1];
    // After column 80 terminals differ on where the cursor stands.
    if (++shown.col > Screen::kCols) shown.cursorKnown = false;
  }
}

void Renderer::placeCursor(const Screen& screen, std::string& out) {
  const Cursor& cur = screen.cursor();
  if (!cur.visible) return;
  moveTo(shown_, cur.row, cur.col > Screen::kCols ? Screen::kCols : cur.col, out);
  if (!cursorVisible_) {
    out += caps_.showCursor;
    cursorVisible_ = true;
    shapeSet_ = false;  // some terminals (the Linux console) reset the shape with it
  }
  if (caps_.shape && (!shapeSet_ || shape_ != cur.shape)) {
    out += caps_.shape(cur.shape);
    shapeSet_ = true;
    shape_ = cur.shape;
  }
}

std::string Renderer::leave(Screen& screen, int termRows, int termCols) {
  if (termRows < Screen::kRows || termCols < Screen::kCols) {
    // The last screen as far as the window allows, then a fresh line below it.
    std::string view = smallView(screen, termRows - 1, termCols, false);
    std::string out =
        caps_.resetAttributes + caps_.clear + view + caps_.resetShape + caps_.showCursor + caps_.keypadOff + "\r\n";
    keypadSent_ = false;
    cursorVisible_ = true;
    shapeSet_ = false;
    noticeUp_ = false;
    return out;
  }
  bool shaped = shapeSet_;
  std::string out = frame(screen, termRows, termCols);
  if (shaped || shapeSet_) out += caps_.resetShape;
  out += caps_.showCursor;
  out += caps_.keypadOff;
  keypadSent_ = false;
  cursorVisible_ = true;
  shapeSet_ = false;
  int last = screen.lastUsedRow();
  if (last < termRows) {
    moveTo(shown_, last + 1, 1, out);
  } else {
    moveTo(shown_, termRows, 1, out);
    out += "\r\n";
    shown_.cursorKnown = false;
  }
  return out;
}

std::string Renderer::emergencyLeave(const Screen& screen, int termRows) const {
  std::string out = caps_.resetShape + caps_.showCursor + caps_.keypadOff;
  int last = screen.lastUsedRow();
  if (last < termRows && termRows >= Screen::kRows) return out + caps_.moveTo(last + 1, 1);
  return out + caps_.moveTo(std::min(termRows, Screen::kRows), 1) + "\r\n";
}

}  // namespace qz
