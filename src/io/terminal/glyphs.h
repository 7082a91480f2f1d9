// How the terminal shows each code page 437 byte: the locale's own character
// where its character set has one.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace qz {

/// Each code page 437 byte as the terminal's character set spells its glyph;
/// empty where it has none.
using GlyphTable = std::array<std::string, 256>;

/// The glyph table of a UTF-8 locale, or of plain ASCII. Made once, shared.
std::shared_ptr<const GlyphTable> utf8Glyphs();
std::shared_ptr<const GlyphTable> asciiGlyphs();

/// The glyphs of the current LC_CTYPE locale: every glyph in UTF-8, else what a
/// single-byte set can spell without a control byte, over ASCII.
std::shared_ptr<const GlyphTable> glyphsOfLocale(bool utf8);

/// Takes the user's LC_CTYPE; true when it is UTF-8.
bool useUserLocale();

}  // namespace qz
