// What a terminal can show, as ready-made byte strings: plain data, which the
// renderer reads without knowing where it came from.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "io/terminal/cursor_shape.h"
#include "io/terminal/glyphs.h"

namespace qz {

struct TermCaps {
  /// Plain characters again (sgr0), before every clear: terminals clear with
  /// the colours an earlier program left set.
  std::string resetAttributes;
  std::string clear;                            ///< clears and homes the cursor
  std::function<std::string(int, int)> moveTo;  ///< 1-based row, column
  std::string hideCursor;
  std::string showCursor;
  std::function<std::string(CursorShape)> shape;  ///< unset: shapes are not shown
  std::string resetShape;                         ///< back to the user's own shape
  std::string bell = "\x07";
  /// Shared: made once, never changed.
  std::shared_ptr<const GlyphTable> glyphs;
  std::string enableAcs;  ///< sent before the first frame, so that acsOn works
  std::string acsOn, acsOff;
  std::map<char, char> acs;  ///< line-drawing letters the terminal has (VT100 names)
  /// The keypad's transmit mode, in which the keys send the strings the
  /// description names; and back to the terminal's own mode.
  std::string keypadOn, keypadOff;
  /// The cheaper ways the renderer may take, when the description has them
  /// (empty or unset: it has not): cursor motions within a row, erase to the
  /// end of the row, and deleting or inserting cells that shift the rest of it.
  std::string cr = "\r", cub1 = "\b", cuf1, el, dch1;
  std::string el1;                           ///< erase from the start of the row to the cursor, the cursor's cell too
  std::function<std::string(int)> cub, cuf;  ///< left, right by a count
  std::function<std::string(int)> hpa;       ///< to a 1-based column of the row
  std::function<std::string(int)> dch, ich;  ///< delete, insert a count of cells
};

/// xterm's forms, for tests and for a terminal whose type is not described.
TermCaps xtermCaps(bool utf8 = true);

}  // namespace qz
