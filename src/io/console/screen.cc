#include "io/console/screen.h"

#include <algorithm>
#include <cstring>

namespace qz {

Screen::Screen() { cells_.fill(' '); }

void Screen::clear() {
  cells_.fill(' ');
  lowestWritten_ = 0;
  cursor_.row = 1;
  cursor_.col = 1;
  cursor_.visible = false;
}

void Screen::place(int row, int col) {
  cursor_.row = std::clamp(row, 1, kRows);
  cursor_.col = std::clamp(col, 1, kCols + 1);
}

namespace {

// The bytes a PC console acts on instead of showing their glyphs.
constexpr bool isControl(std::uint8_t b) {
  return b == 0x07 || b == 0x09 || b == 0x0A || b == 0x0B || b == 0x0C || b == 0x0D || (b >= 0x1C && b <= 0x1F);
}

// Where the next control byte is, from p: eight bytes at a time while none
// of them is below 0x20 (a prompt is mostly letters and blanks).
const std::uint8_t* nextControl(const std::uint8_t* p, const std::uint8_t* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  // A byte below 0x20 sets its high bit in (w - 0x20...) & ~w; none does otherwise.
  auto anyLow = [](std::uint64_t w) { return ((w - 0x20 * kOnes) & ~w & kHighs) != 0; };
  const std::uint8_t* start = p;
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if (anyLow(w)) break;
    p += 8;
  }
  if (end - p < 8 && end - start >= 8) {
    // The last bytes, as the word that ends the text.
    std::uint64_t w;
    std::memcpy(&w, end - 8, sizeof w);
    if (!anyLow(w)) return end;
  }
  while (p < end && !isControl(*p)) ++p;
  return p;
}

}  // namespace

void Screen::writeText(std::string_view text) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    if (isControl(*p)) {
      writeControl(*p++);
      continue;
    }
    const auto* run = p;
    p = nextControl(p, end);
    writeRun(run, static_cast<size_t>(p - run));
  }
}

void Screen::writeGlyphs(std::string_view text) {
  writeRun(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Glyphs a row at a time: as many as fit, then the next row.
void Screen::writeRun(const std::uint8_t* glyphs, size_t n) {
  while (n > 0) {
    if (cursor_.col > kCols) lineEnd();  // a full row leaves the cursor one past column 80
    size_t room = static_cast<size_t>(kCols + 1 - cursor_.col);
    size_t take = std::min(n, room);
    std::memcpy(cells_.data() + index(cursor_.row, cursor_.col), glyphs, take);
    lowestWritten_ = std::max(lowestWritten_, cursor_.row);
    cursor_.col += static_cast<int>(take);
    glyphs += take;
    n -= take;
  }
}

void Screen::putGlyphs(int row, int col, std::string_view glyphs) {
  size_t at = static_cast<size_t>(index(row, col));
  size_t n = std::min(glyphs.size(), cells_.size() - at);
  if (n == 0) return;
  std::memcpy(cells_.data() + at, glyphs.data(), n);
  lowestWritten_ = std::max(lowestWritten_, static_cast<int>((at + n - 1) / kCols) + 1);
}

void Screen::writeLine(std::string_view text) {
  writeText(text);
  lineEnd();
}

void Screen::lineEnd() {
  cursor_.col = 1;
  if (cursor_.row >= kTextRows) {
    scrollTextWindow();
    cursor_.row = kTextRows;
  } else {
    ++cursor_.row;
  }
}

void Screen::scrollTextWindow() {
  auto* base = cells_.data();
  std::memmove(base, base + kCols, static_cast<size_t>(kCols * (kTextRows - 1)));
  std::fill(base + kCols * (kTextRows - 1), base + kCols * kTextRows, ' ');
  ++scrolls_;
}

int Screen::takeBeeps() {
  int fresh = beeps_ - beepsTaken_;
  beepsTaken_ = beeps_;
  return fresh;
}

std::string_view Screen::row(int row) const {
  return {reinterpret_cast<const char*>(cells_.data()) + index(row, 1), static_cast<size_t>(kCols)};
}

int Screen::lastUsedRow() const {
  // Asked for at every frame: a row of spaces, by far the most common blank
  // row, is told by one compare.
  static constexpr std::array<char, kCols> kSpaces = [] {
    std::array<char, kCols> a{};
    a.fill(' ');
    return a;
  }();
  // 0x00 and 0xFF show as blanks too. Scrolling only moves rows up, so no
  // row below the lowest ever written since the last clear holds anything.
  constexpr std::string_view kBlankGlyphs(" \0\xFF", 3);
  for (int r = lowestWritten_; r >= 1; --r) {
    std::string_view cells = row(r);
    if (std::memcmp(cells.data(), kSpaces.data(), kCols) == 0) continue;
    if (cells.find_first_not_of(kBlankGlyphs) != std::string_view::npos) return r;
  }
  return 0;
}

void Screen::writeControl(std::uint8_t b) {
  switch (b) {
    case 0x07: beep(); break;
    case 0x09: {
      if (cursor_.col > kCols) lineEnd();
      int next = ((cursor_.col - 1) / 8 + 1) * 8 + 1;  // columns 9, 17, 25, ...
      cursor_.col = std::min(next, kCols + 1);
      break;
    }
    case 0x0A:
    case 0x0D: lineEnd(); break;
    case 0x0B: place(1, 1); break;
    case 0x0C: clearTextWindow(); break;
    case 0x1C: cursor_.col = std::min(cursor_.col + 1, kCols); break;
    case 0x1D: cursor_.col = std::max(std::min(cursor_.col, kCols) - 1, 1); break;
    case 0x1E: cursor_.row = std::max(cursor_.row - 1, 1); break;
    case 0x1F: cursor_.row = std::min(cursor_.row + 1, kTextRows); break;
    default: break;
  }
}

void Screen::clearTextWindow() {
  std::fill(cells_.begin(), cells_.begin() + kCols * kTextRows, ' ');
  place(1, 1);
}

}  // namespace qz
