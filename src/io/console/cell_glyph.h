// How one code page 437 byte goes out to a terminal: the locale's own
// character, the terminal's line drawing, or an ASCII look-alike.
#pragma once

#include <cstdint>
#include <string>

#include "io/terminal/term_caps.h"

namespace qz {

/// The bytes that show a cell, and the character set they are written in.
struct CellGlyph {
  bool lineDrawing = false;  ///< written while the line-drawing set is on
  std::string text;

  bool operator==(const CellGlyph&) const = default;
};

/// The locale's own character first, then the terminal's line drawing, then an
/// ASCII look-alike that still tells double lines from single ones.
CellGlyph cellGlyph(const TermCaps& caps, std::uint8_t b);

}  // namespace qz
