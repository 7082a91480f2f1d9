// The glyphs of a single-byte locale whose box characters stand where other
// sets have C1 control codes (KOI8-R puts ─ │ ┌ ... at 0x80 to 0x9F).
#include "io/terminal/glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "control/menu.h"
#include "io/console/cell_glyph.h"
#include "io/console/renderer.h"
#include "io/console/screen.h"
#include "io/terminal/capabilities.h"

namespace qz {
namespace {

// Outside UTF-8 each cell goes out as one byte at most (none: line drawing or
// ASCII stands in), so a row keeps its width.
TEST(Glyphs, OutsideUtf8EveryGlyphIsOneByteAtMost) {
  for (const auto& table : {asciiGlyphs(), glyphsOfLocale(false)}) {
    for (int b = 0; b < 256; ++b) EXPECT_LE((*table)[b].size(), 1u) << b;
  }
  EXPECT_EQ((*asciiGlyphs())[0xFF], " ") << "0xFF shows as one blank";
  EXPECT_EQ((*asciiGlyphs())[0x00], " ");
}

TEST(Glyphs, AKoi8LocaleSendsNoBoxGlyphAsAC1ControlByte) {
  std::string old = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "ru_RU.KOI8-R") == nullptr) GTEST_SKIP() << "no ru_RU.KOI8-R locale";
  auto glyphs = glyphsOfLocale(false);
  std::setlocale(LC_CTYPE, old.c_str());
  // Its own characters from 0xA0 up: the double lines of the menu's frame.
  EXPECT_EQ((*glyphs)[0xCD], "\xA0") << "═";
  EXPECT_EQ((*glyphs)[0xBA], "\xA1") << "║";
  for (int b = 0; b < 256; ++b) {
    for (char c : (*glyphs)[b]) {
      auto u = static_cast<unsigned char>(c);
      EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "the glyph of " << b << " holds byte " << int(u);
    }
  }
  // The single lines KOI8-R keeps at 0x80 go out as line drawing instead.
  TermCaps caps = xtermCaps(false);
  caps.glyphs = glyphs;
  Renderer renderer(caps);
  EXPECT_EQ(cellGlyph(caps, 0xC4), (CellGlyph{true, "q"})) << "─";
  Screen screen;
  screen.place(1, 1);
  for (int b = 0xB0; b <= 0xDF; ++b) screen.writeGlyphs(std::string(1, static_cast<char>(b)));
  std::string frame = renderer.frame(screen, 25, 80);
  for (char c : frame) {
    auto u = static_cast<unsigned char>(c);
    EXPECT_FALSE(u >= 0x80 && u < 0xA0) << "a C1 byte " << int(u) << " in the frame";
  }
}

}  // namespace
}  // namespace qz
