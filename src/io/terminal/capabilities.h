// What a terminal can show, as ready-made byte strings: built from its
// description by a pure function, so each terminal's quirk is a row in a table.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/terminal/cursor_shape.h"
#include "io/terminal/glyphs.h"
#include "io/terminal/terminfo.h"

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
};

/// What stands between the program and the terminal, as the environment says.
enum class Multiplexer { None, Tmux, Screen };

/// Why a terminal of type term, described as d (nothing: not installed), cannot
/// show the screen, as one line for standard error; "" when it can. A printer
/// (hc) or a type that cannot move the cursor is refused; a type that is not
/// described, or described only as generic (gn, such as unknown), gets xterm's
/// forms, which most terminals take.
std::string refusalOf(const std::optional<terminfo::Description>& d, std::string_view term, std::string_view program);

/// The description to draw with: none for a generic one, which says nothing of the terminal.
bool drawsWith(const terminfo::Description& d);

/// xterm's forms, for tests and for a terminal whose type is not described.
TermCaps xtermCaps(bool utf8 = true);

/// A described terminal's own strings, and nothing of xterm's that it lacks
/// (they would be noise to it), but for the cursor movement every terminal
/// needs. term is the type's name: the Linux console shapes its cursor its own
/// way, and some terminals take the cursor shapes their descriptions leave out.
TermCaps capabilitiesOf(const terminfo::Description& description, std::string_view term, Multiplexer via,
                        std::shared_ptr<const GlyphTable> glyphs);

}  // namespace qz
