// Mirrors the screen model on a terminal: works out the bytes that bring the
// terminal from what it shows to what the model holds. It does no I/O: it
// returns the bytes, and keeps what they leave the terminal showing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "io/console/screen.h"
#include "io/terminal/term_caps.h"

namespace qz {

class Renderer {
 public:
  explicit Renderer(TermCaps caps);

  /// Bytes that make the terminal show the model. Takes the model's pending beeps.
  std::string frame(Screen& screen, int termRows, int termCols);
  /// Final frame plus the bytes that hand the terminal back: default cursor shape,
  /// visible cursor, the keypad's own mode, and the cursor on the row below the
  /// screen's last text.
  std::string leave(Screen& screen, int termRows, int termCols);
  /// What leave would send after the frame, for a road out that cannot draw
  /// (a crash): the same without the frame.
  std::string emergencyLeave(const Screen& screen, int termRows) const;
  /// Forget what the terminal shows (after a resize): the next frame draws in full.
  void invalidate() {
    known_ = false;
    keypadSent_ = false;
  }

 private:
  /// What the terminal shows, as far as the bytes worked out so far tell: its
  /// cells, where its cursor stands and whether its line-drawing set is on.
  /// Each drawing step changes one as it adds its bytes, so a trial draw
  /// works on a copy, and the copy whose bytes are sent is kept.
  struct Shown {
    std::array<std::uint8_t, Screen::kRows * Screen::kCols> cells{};
    bool cursorKnown = false;
    int row = 1, col = 1;
    bool lineDrawing = false;

    std::uint8_t* cellsOf(int r) { return cells.data() + (r - 1) * Screen::kCols; }
    const std::uint8_t* cellsOf(int r) const { return cells.data() + (r - 1) * Screen::kCols; }
  };
  class Ways;  // the cursor's cheapest way yet, while moveTo weighs them

  std::string smallFrame(Screen& screen, int termRows, int termCols);
  std::string smallView(const Screen& screen, int rows, int cols, bool withNotice);
  void startAfresh(std::string& out);
  void drawCells(const Screen& screen, std::string& out);
  void drawRow(const Screen& screen, int row, std::string& out);
  void drawDifferences(Shown& shown, const std::uint8_t* model, int row, int first, std::string& out) const;
  bool erasingMayPay(const std::uint8_t* model, const std::uint8_t* shown, int first) const;
  int erasingHeadMayPay(const std::uint8_t* model, const std::uint8_t* shown) const;
  void shiftCells(Shown& shown, int row, int first, int shift, std::string& out) const;
  size_t costWithCursor(const Screen& screen, Shown& shown, const std::string& bytes) const;
  void placeCursor(const Screen& screen, std::string& out);
  void moveTo(Shown& shown, int row, int col, std::string& out) const;
  void alongRow(const Shown& shown, int from, int col, const std::string& lead, Ways& ways) const;
  void putGlyph(bool& lineDrawing, std::uint8_t b, std::string& out) const;
  void switchLineDrawing(bool& lineDrawing, bool on, std::string& out) const;

  TermCaps caps_;
  Shown shown_;
  bool known_ = false;         // shown_'s cells match the terminal
  bool noticeUp_ = false;      // the "window too small" view is showing
  std::string smallShown_;     // what that view shows
  bool cursorVisible_ = true;  // a terminal starts with its cursor showing
  bool shapeSet_ = false;
  CursorShape shape_ = CursorShape::Underline;
  bool keypadSent_ = false;  // the keypad is in transmit mode
};

/// The text a terminal smaller than the screen shows instead.
inline constexpr const char* kSmallWindowNotice = "Please make this window at least 80 columns by 25 rows.";

}  // namespace qz
