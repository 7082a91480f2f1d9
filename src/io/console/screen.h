// The 80x25 text screen the program writes to. Nothing else draws: the terminal
// backend only mirrors this model.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/terminal/cursor_shape.h"

namespace qz {

struct Cursor {
  int row = 1;  ///< 1..25
  int col = 1;  ///< 1..81; 81 means "after a write that filled the row"
  bool visible = false;
  CursorShape shape = CursorShape::Underline;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kTextRows = 24;  ///< rows 1..24 scroll; row 25 never moves

  Screen();

  /// Blanks all 25 rows; cursor to row 1, column 1, hidden.
  void clear();
  /// Moves the cursor; column 81 is the one-past state.
  void place(int row, int col);
  /// Writes bytes at the cursor, acting on the control bytes a PC console knows.
  void writeText(std::string_view text);
  /// Writes every byte as its glyph, control bytes included (for showing stored values).
  void writeGlyphs(std::string_view text);
  /// writeText, then a line end.
  void writeLine(std::string_view text);
  /// Column 1 of the next row; on row 24 the text window scrolls instead.
  void lineEnd();
  /// Rows 1..24 up by one; row 24 blanked.
  void scrollTextWindow();
  /// Stores a glyph byte at a cell, without control-byte meaning or cursor movement.
  void putGlyph(int row, int col, std::uint8_t glyph) {
    cells_[index(row, col)] = glyph;
    lowestWritten_ = std::max(lowestWritten_, row);
  }
  /// Stores glyph bytes from a cell on, into the next rows as far as they
  /// reach (never past row 25); no cursor movement.
  void putGlyphs(int row, int col, std::string_view glyphs);

  void setCursorVisible(bool visible) { cursor_.visible = visible; }
  void setCursorShape(CursorShape shape) { cursor_.shape = shape; }
  const Cursor& cursor() const { return cursor_; }

  void beep() { ++beeps_; }
  /// Beeps since the last call.
  int takeBeeps();
  int beepCount() const { return beeps_; }

  std::uint8_t cell(int row, int col) const { return cells_[index(row, col)]; }
  /// The row's 80 bytes.
  std::string_view row(int row) const;
  /// Rows row to 25, one after another.
  std::string_view rowsFrom(int row) const {
    return {reinterpret_cast<const char*>(cells_.data()) + index(row, 1),
            static_cast<size_t>((kRows - row + 1) * kCols)};
  }
  /// The last row holding anything but blanks, or 0 for an empty screen.
  int lastUsedRow() const;
  /// How often the text window has scrolled since start (lets a viewer follow rows).
  long scrollCount() const { return scrolls_; }

 private:
  static int index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  void writeRun(const std::uint8_t* glyphs, size_t n);
  void writeControl(std::uint8_t b);
  void clearTextWindow();

  std::array<std::uint8_t, kRows * kCols> cells_{};
  int lowestWritten_ = 0;  // every row below it holds spaces alone
  Cursor cursor_;
  int beeps_ = 0;
  int beepsTaken_ = 0;
  long scrolls_ = 0;
};

}  // namespace qz
