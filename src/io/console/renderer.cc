#include "io/console/renderer.h"

#include <cstdint>
#include <cstring>

#include "io/cp437.h"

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

// Stand-ins for a terminal without UTF-8: the line-drawing set's letter for a
// box byte, or a plain ASCII look-alike.
char boxLetter(std::uint8_t b) {
  switch (b) {
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6: return 'l';
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7: return 'k';
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3: return 'm';
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD: return 'j';
    case 0xC4:
    case 0xCD: return 'q';
    case 0xB3:
    case 0xBA: return 'x';
    case 0xC3:
    case 0xC7:
    case 0xC6:
    case 0xCC: return 't';
    case 0xB4:
    case 0xB6:
    case 0xB5:
    case 0xB9: return 'u';
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2: return 'w';
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0: return 'v';
    case 0xC5:
    case 0xCE:
    case 0xD7:
    case 0xD8: return 'n';
    case 0xB0:
    case 0xB1:
    case 0xB2: return 'a';
    case 0xDB: return '0';
    case 0xF8: return 'f';
    case 0xF1: return 'g';
    case 0xF3: return 'y';
    case 0xF2: return 'z';
    case 0xE3: return '{';
    case 0xFA:
    case 0xF9:
    case 0x07: return '~';
    default: return 0;
  }
}

char asciiStandIn(std::uint8_t b) {
  static constexpr char kHigh[] =  // 0x80..0xFF, sixteen to a row
      "CueaaaaceeeiiiAA"
      "EaAooouuyOUcLYPf"
      "aiounNao?--24!<>"
      "###|||||+||+++++"
      "++++-++++++++=++"
      "+++++++++++#####"
      "aBGpSsmtFTOd8fen"
      "=+><()/~o..vn2# ";
  static_assert(sizeof kHigh == 129);
  if (b == 0x10) return '>';
  if (b == 0x11) return '<';
  if (b == 0x1E) return '^';
  if (b == 0x1F) return 'v';
  if (b < 0x20 || b == 0x7F) return b == 0 ? ' ' : '*';
  if (b < 0x80) return static_cast<char>(b);
  return kHigh[b - 0x80];
}

}  // namespace

Renderer::Renderer(TermCaps caps) : caps_(std::move(caps)) {}

// The locale's own character first, then the terminal's line drawing, then an
// ASCII look-alike that still tells double lines from single ones.
std::string Renderer::glyph(std::uint8_t b) {
  std::string out;
  if (const std::string& own = (*caps_.glyphs)[b]; !own.empty()) {
    setAcs(false, out);
    return out + own;
  }
  char letter = boxLetter(b);
  if (letter != 0 && caps_.acs.count(letter) != 0) {
    setAcs(true, out);
    return out + caps_.acs[letter];
  }
  setAcs(false, out);
  return out + asciiStandIn(b);
}

void Renderer::setAcs(bool on, std::string& out) {
  if (on == acsMode_) return;
  out += on ? caps_.acsOn : caps_.acsOff;
  acsMode_ = on;
}

// The cheapest way the description gives from where the cursor stands: on
// the same row a step or a count left or right, the cells on the way written
// again, a column, a carriage return first; or the full placement. A way is
// only made when it could be shorter than the best one yet, and steps, whose
// length is known beforehand, only when they are the best.
void Renderer::moveTo(int row, int col, std::string& out) {
  if (cursorKnown_ && curRow_ == row && curCol_ == col) return;
  if (cursorKnown_ && curRow_ == row && col == curCol_ - 1 && caps_.cub1.size() == 1) {
    out += caps_.cub1;  // one byte, as after Backspace or Left: nothing is shorter
    curCol_ = col;
    return;
  }
  std::string best;
  size_t bestSize = SIZE_MAX;
  const std::string* stepLead = nullptr;  // set: the best is stepCount steps after it
  const std::string* step = nullptr;
  size_t stepCount = 0;
  auto consider = [&](std::string way) {
    if (!way.empty() && way.size() < bestSize) {
      bestSize = way.size();
      best = std::move(way);
      stepLead = nullptr;
    }
  };
  auto worth = [&bestSize](size_t least) { return bestSize > least; };
  constexpr size_t kCountedLeast = 2, kPlacedLeast = 3;  // a command and its numbers
  static const std::string kNoLead;
  if (cursorKnown_ && curRow_ == row) {
    auto sideways = [&](int from, const std::string& lead) {
      int n = col - from;
      if (n == 0) return consider(lead);
      const std::string& unit = n < 0 ? caps_.cub1 : caps_.cuf1;
      auto count = static_cast<size_t>(n < 0 ? -n : n);
      if (!unit.empty() && worth(lead.size() + count * unit.size())) {
        bestSize = lead.size() + count * unit.size();
        stepLead = &lead;
        step = &unit;
        stepCount = count;
      }
      if (n > 0 && worth(lead.size() + count)) {  // each cell costs a byte at least
        // Written again as shown, leaving line drawing as it was.
        bool acs = acsMode_;
        std::string cells = lead;
        const std::uint8_t* shown = shown_.data() + (row - 1) * Screen::kCols;
        for (int c = from; c < col; ++c) cells += glyph(shown[c - 1]);
        setAcs(acs, cells);
        consider(std::move(cells));
      }
      const auto& counted = n < 0 ? caps_.cub : caps_.cuf;
      if (counted && worth(lead.size() + kCountedLeast)) consider(lead + counted(static_cast<int>(count)));
    };
    sideways(curCol_, kNoLead);
    if (caps_.hpa && worth(kCountedLeast)) consider(caps_.hpa(col));
    if (!caps_.cr.empty() && col < curCol_ && worth(caps_.cr.size())) sideways(1, caps_.cr);
  }
  if (worth(kPlacedLeast)) consider(caps_.moveTo(row, col));
  if (stepLead != nullptr) {
    out += *stepLead;
    for (size_t i = 0; i < stepCount; ++i) out += *step;
  } else {
    out += best;
  }
  cursorKnown_ = true;
  curRow_ = row;
  curCol_ = col;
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
    for (size_t c = 0; c <= end && static_cast<int>(c) < cols; ++c) out += glyph(static_cast<std::uint8_t>(row[c]));
  }
  setAcs(false, out);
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
  cursorKnown_ = false;
  if (screen.takeBeeps() > 0) out += caps_.bell;
  return out;
}

std::string Renderer::frame(Screen& screen, int termRows, int termCols) {
  // The keypad sends the keys the description names once it is told to: at
  // start, and after a resume, since whatever ran meanwhile may have reset it.
  std::string out;
  if (!keypadSent_) out += caps_.keypadOn;
  keypadSent_ = true;
  if (termRows < Screen::kRows || termCols < Screen::kCols) return out + smallFrame(screen, termRows, termCols);
  if (!known_) {
    // At start, and after a resume: whatever ran meanwhile may have changed them.
    out += caps_.enableAcs;
    out += caps_.resetAttributes;
    acsMode_ = false;
    out += caps_.clear;
    shown_.fill(' ');
    known_ = true;
    noticeUp_ = false;
    cursorKnown_ = true;
    curRow_ = curCol_ = 1;
  }
  if (cursorVisible_ && !screen.cursor().visible) {
    out += caps_.hideCursor;
    cursorVisible_ = false;
  }
  drawCells(screen, out);
  setAcs(false, out);
  placeCursor(screen, out);
  if (screen.takeBeeps() > 0) out += caps_.bell;
  return out;
}

void Renderer::drawCells(const Screen& screen, std::string& out) {
  for (int r = 1; r <= Screen::kRows; ++r) {
    // One compare tells that none of the rest changed, as in most frames after a key.
    std::string_view rest = screen.rowsFrom(r);
    if (std::memcmp(rest.data(), shown_.data() + (r - 1) * Screen::kCols, rest.size()) == 0) break;
    drawRow(screen, r, out);
  }
}

namespace {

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

// The last column from `from` on where the two rows differ.
int lastDifference(const std::uint8_t* model, const std::uint8_t* shown, int from) {
  int end = Screen::kCols;  // cells from..end hold the difference
  while (end - 8 >= from && std::memcmp(model + end - 8, shown + end - 8, 8) == 0) end -= 8;
  while (end > from && model[end - 1] == shown[end - 1]) --end;
  return end;
}

}  // namespace

// A row whose tail moved left or right by a few cells, as after a deletion or
// an insertion in a reply, costs one edit of the terminal's and the cells that
// still differ; the row is drawn whichever way sends fewer bytes, counting the
// cursor's way to where it is shown after.
void Renderer::drawRow(const Screen& screen, int r, std::string& out) {
  constexpr int kMaxShift = 8;  // a Tab inserts up to eight blanks
  const auto* model = reinterpret_cast<const std::uint8_t*>(screen.row(r).data());
  std::uint8_t* shown = shown_.data() + (r - 1) * Screen::kCols;
  int first = nextDifference(model, shown, 1);
  if (first > Screen::kCols) return;
  // A change of a cell or two, as typing at the end of a reply, is drawn as it is.
  constexpr int kWorthShifting = 3;
  if (lastDifference(model, shown, first) - first < kWorthShifting) return drawDifferences(model, r, first, out);
  int tail = Screen::kCols - first + 1;  // cells from the first difference on
  const std::uint8_t* m = model + first - 1;
  const std::uint8_t* v = shown + first - 1;
  int shift = 0;  // cells deleted (less than 0) or inserted (more than 0) at first
  for (int k = 1; k <= kMaxShift && k < tail && shift == 0; ++k) {
    if (caps_.dch && std::memcmp(m, v + k, tail - k) == 0 && blank(m + tail - k, k)) shift = -k;
    if (shift == 0 && caps_.ich && std::memcmp(m + k, v, tail - k) == 0) shift = k;
  }
  if (shift == 0) return drawDifferences(model, r, first, out);

  struct State {
    std::array<std::uint8_t, Screen::kCols> cells;
    bool known, acs;
    int row, col;
  };
  auto save = [&] {
    State st{{}, cursorKnown_, acsMode_, curRow_, curCol_};
    std::memcpy(st.cells.data(), shown, Screen::kCols);
    return st;
  };
  auto restore = [&](const State& st) {
    std::memcpy(shown, st.cells.data(), Screen::kCols);
    cursorKnown_ = st.known;
    acsMode_ = st.acs;
    curRow_ = st.row;
    curCol_ = st.col;
  };
  auto withCursor = [&](std::string bytes) {  // the row's bytes and the cursor's way on after them
    const Cursor& cur = screen.cursor();
    if (cur.visible) moveTo(cur.row, std::min(cur.col, Screen::kCols), bytes);
    return bytes.size();
  };
  State before = save();
  std::string plain;
  drawDifferences(model, r, first, plain);
  State afterPlain = save();
  size_t plainCost = withCursor(plain);
  restore(before);

  std::string edited;
  moveTo(r, first, edited);
  if (shift < 0) {
    std::string steps;
    for (int i = 0; i < -shift; ++i) steps += caps_.dch1;
    std::string counted = caps_.dch(-shift);
    edited += !caps_.dch1.empty() && steps.size() <= counted.size() ? steps : counted;
    std::memmove(shown + first - 1, shown + first - 1 - shift, static_cast<size_t>(tail + shift));
    std::memset(shown + Screen::kCols + shift, ' ', static_cast<size_t>(-shift));
  } else {
    edited += caps_.ich(shift);
    std::memmove(shown + first - 1 + shift, shown + first - 1, static_cast<size_t>(tail - shift));
    std::memset(shown + first - 1, ' ', static_cast<size_t>(shift));
  }
  drawDifferences(model, r, nextDifference(model, shown, first), edited);
  State afterEdit = save();
  if (withCursor(edited) < plainCost) {
    restore(afterEdit);
    out += edited;
  } else {
    restore(afterPlain);
    out += plain;
  }
}

void Renderer::drawDifferences(const std::uint8_t* model, int r, int first, std::string& out) {
  std::uint8_t* shown = shown_.data() + (r - 1) * Screen::kCols;
  for (int c = first; c <= Screen::kCols; c = nextDifference(model, shown, c + 1)) {
    // Blanks to the end of the row: erasing them is one string, when writing
    // them over what shows would take more (something shows past el's length).
    int tail = Screen::kCols - c + 1;
    auto el = static_cast<int>(caps_.el.size());
    if (el > 0 && blank(model + c - 1, tail)) {
      if (el < tail && !blank(shown + c - 1 + el, tail - el)) {
        moveTo(r, c, out);
        out += caps_.el;
        std::memset(shown + c - 1, ' ', static_cast<size_t>(tail));
        return;
      }
    }
    // Along a row the switch in or out of line drawing goes first: a motion
    // does not mind it, and cells written again on the way may then be plain.
    bool acs = acsMode_;
    std::string g = glyph(model[c - 1]);
    size_t lead = acsMode_ == acs || !cursorKnown_ || curRow_ != r ? 0 : (acsMode_ ? caps_.acsOn : caps_.acsOff).size();
    out.append(g, 0, lead);
    moveTo(r, c, out);
    out.append(g, lead);
    shown[c - 1] = model[c - 1];
    // After column 80 terminals differ on where the cursor stands.
    if (++curCol_ > Screen::kCols) cursorKnown_ = false;
  }
}

void Renderer::placeCursor(const Screen& screen, std::string& out) {
  const Cursor& cur = screen.cursor();
  if (!cur.visible) return;
  moveTo(cur.row, cur.col > Screen::kCols ? Screen::kCols : cur.col, out);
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
    moveTo(last + 1, 1, out);
  } else {
    moveTo(termRows, 1, out);
    out += "\r\n";
    cursorKnown_ = false;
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
