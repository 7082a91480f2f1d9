// Mirrors the screen model on a terminal: works out the bytes that bring the
// terminal from what it shows to what the model holds. Pure: it returns bytes.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include "io/screen.h"

namespace qz {

/// What the terminal's description offers, as ready-made byte strings.
struct TermCaps {
  std::string clear;                            ///< clears and homes the cursor
  std::function<std::string(int, int)> moveTo;  ///< 1-based row, column
  std::string hideCursor;
  std::string showCursor;
  std::function<std::string(CursorShape)> shape;  ///< unset: shapes are not shown
  std::string resetShape;
  std::string bell = "\x07";
  bool utf8 = true;
  std::string acsOn, acsOff;
  std::map<char, char> acs;  ///< line-drawing letters the terminal has (VT100 names)
};

/// xterm's forms, for tests and as a fallback when the terminal's description lacks one.
TermCaps xtermCaps(bool utf8 = true);

class Renderer {
 public:
  explicit Renderer(TermCaps caps);

  /// Bytes that make the terminal show the model. Takes the model's pending beeps.
  std::string frame(Screen& screen, int termRows, int termCols);
  /// Final frame plus the bytes that hand the terminal back: default cursor shape,
  /// visible cursor, and the cursor on the row below the screen's last text.
  std::string leave(Screen& screen, int termRows, int termCols);
  /// Forget what the terminal shows (after a resize): the next frame draws in full.
  void invalidate() { known_ = false; }

  /// The bytes that show byte b's glyph, outside or inside line-drawing mode.
  std::string glyph(std::uint8_t b);

 private:
  std::string notice(int termCols);
  void drawCells(const Screen& screen, std::string& out);
  void placeCursor(const Screen& screen, std::string& out);
  void moveTo(int row, int col, std::string& out);
  void setAcs(bool on, std::string& out);

  TermCaps caps_;
  std::array<std::uint8_t, Screen::kRows * Screen::kCols> shown_{};
  bool known_ = false;     // shown_ matches the terminal
  bool noticeUp_ = false;  // the "window too small" line is showing
  bool cursorKnown_ = false;
  int curRow_ = 1, curCol_ = 1;
  bool cursorVisible_ = true;  // a terminal starts with its cursor showing
  bool shapeSet_ = false;
  CursorShape shape_ = CursorShape::Underline;
  bool acsMode_ = false;
};

/// The text a terminal smaller than the screen shows instead.
inline constexpr const char* kSmallWindowNotice = "Please make this window at least 80 columns by 25 rows.";

}  // namespace qz
