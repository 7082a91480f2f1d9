// Mirrors the screen model on a terminal: works out the bytes that bring the
// terminal from what it shows to what the model holds. Pure: it returns bytes.
#pragma once

#include <array>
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

  /// The bytes that show byte b's glyph, outside or inside line-drawing mode.
  std::string glyph(std::uint8_t b);

 private:
  std::string smallFrame(Screen& screen, int termRows, int termCols);
  std::string smallView(const Screen& screen, int rows, int cols, bool withNotice);
  void drawCells(const Screen& screen, std::string& out);
  void drawRow(const Screen& screen, int row, std::string& out);
  void drawDifferences(const std::uint8_t* model, int row, int first, std::string& out);
  void placeCursor(const Screen& screen, std::string& out);
  void moveTo(int row, int col, std::string& out);
  void setAcs(bool on, std::string& out);

  TermCaps caps_;
  std::array<std::uint8_t, Screen::kRows * Screen::kCols> shown_{};
  bool known_ = false;      // shown_ matches the terminal
  bool noticeUp_ = false;   // the "window too small" view is showing
  std::string smallShown_;  // what that view shows
  bool cursorKnown_ = false;
  int curRow_ = 1, curCol_ = 1;
  bool cursorVisible_ = true;  // a terminal starts with its cursor showing
  bool shapeSet_ = false;
  CursorShape shape_ = CursorShape::Underline;
  bool acsMode_ = false;
  bool keypadSent_ = false;  // the keypad is in transmit mode
};

/// The text a terminal smaller than the screen shows instead.
inline constexpr const char* kSmallWindowNotice = "Please make this window at least 80 columns by 25 rows.";

}  // namespace qz
