/*
 * Checks how one screen byte becomes something the terminal can show, under three sets of
 * capabilities: UTF-8, line drawing without UTF-8, and neither. The same byte is tried under
 * several of them to pin the order of choice: 0xCD is its own character in UTF-8, a line-drawing
 * "q" without it, and "=" when both are lacking. The second test runs through the control codes
 * under the barest set.
 */
#include "io/console/cell_glyph.h"

#include <gtest/gtest.h>

#include "io/terminal/glyphs.h"

namespace qz {
namespace {

TEST(CellGlyph, OwnCharacterThenLineDrawingThenALookAlike) {
  TermCaps utf8 = xtermCaps(true);
  TermCaps lines = xtermCaps(false);
  TermCaps bare = xtermCaps(false);
  // An empty acs leaves no line-drawing set, so the ASCII look-alikes are all that remain.
  bare.acs.clear();
  struct Case {
    const char* what;
    const TermCaps& caps;
    std::uint8_t b;
    // The flag tells a line-drawing "q" from the letter q, so both parts must match.
    CellGlyph want;
  } cases[] = {
      {"UTF-8 spells a double line itself", utf8, 0xCD, {false, "\xE2\x95\x90"}},
      {"outside UTF-8 the line-drawing set draws it", lines, 0xCD, {true, "q"}},
      {"a corner", lines, 0xC9, {true, "l"}},
      {"a full block", lines, 0xDB, {true, "0"}},
      {"a letter is itself", lines, 'A', {false, "A"}},
      {"without line drawing a double line stays double", bare, 0xCD, {false, "="}},
      {"and a single one single", bare, 0xC4, {false, "-"}},
      {"a double upright", bare, 0xBA, {false, "|"}},
      {"an accented letter loses its accent", bare, 0x82, {false, "e"}},
      {"arrows as ASCII", bare, 0x10, {false, ">"}},
      {"a left arrow", bare, 0x11, {false, "<"}},
      {"an up arrow", bare, 0x1E, {false, "^"}},
      {"a down arrow", bare, 0x1F, {false, "v"}},
      {"the bullet of the bell byte is the line-drawing set's", lines, 0x07, {true, "~"}},
      {"and without it a star", bare, 0x07, {false, "*"}},
      {"the arrows have no line-drawing form", lines, 0x1F, {false, "v"}},
      {"a NUL cell is a blank", bare, 0x00, {false, " "}},
      {"another control byte a star, never itself", bare, 0x01, {false, "*"}},
      {"DEL too", bare, 0x7F, {false, "*"}},
      {"0xFF a blank", bare, 0xFF, {false, " "}},
  };
  for (const auto& c : cases) EXPECT_EQ(cellGlyph(c.caps, c.b), c.want) << c.what;
}

// Outside UTF-8 every glyph of a control code (a smiley, a note, an arrow) is
// one printable ASCII byte, never the control byte itself.
TEST(CellGlyph, OutsideUtf8EachControlCodeGlyphIsOnePrintableByte) {
  TermCaps bare = xtermCaps(false);
  bare.acs.clear();
  for (int b = 0; b < 0x20; ++b) {
    CellGlyph g = cellGlyph(bare, static_cast<std::uint8_t>(b));
    // Fatal, because g.text[0] below needs a byte to read.
    ASSERT_EQ(g.text.size(), 1u) << b;
    EXPECT_FALSE(g.lineDrawing) << b;
    EXPECT_GE(g.text[0], ' ') << b;
    EXPECT_LT(g.text[0], '\x7F') << b;
  }
}

}  // namespace
}  // namespace qz
