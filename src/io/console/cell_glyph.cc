#include "io/console/cell_glyph.h"

namespace qz {
namespace {

// Stand-ins for a terminal without UTF-8: the line-drawing set's letter for a
// box byte, or a plain ASCII look-alike.
char boxLetter(std::uint8_t b) {
  switch (b) {
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6: return 'l';
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7: return 'k';
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3: return 'm';
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD: return 'j';
    case 0xC4:
    case 0xCD: return 'q';
    case 0xB3:
    case 0xBA: return 'x';
    case 0xC3:
    case 0xC7:
    case 0xC6:
    case 0xCC: return 't';
    case 0xB4:
    case 0xB6:
    case 0xB5:
    case 0xB9: return 'u';
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2: return 'w';
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0: return 'v';
    case 0xC5:
    case 0xCE:
    case 0xD7:
    case 0xD8: return 'n';
    case 0xB0:
    case 0xB1:
    case 0xB2: return 'a';
    case 0xDB: return '0';
    case 0xF8: return 'f';
    case 0xF1: return 'g';
    case 0xF3: return 'y';
    case 0xF2: return 'z';
    case 0xE3: return '{';
    case 0xFA:
    case 0xF9:
    case 0x07: return '~';
    default: return 0;
  }
}

char asciiStandIn(std::uint8_t b) {
  static constexpr char kHigh[] =  // 0x80..0xFF, sixteen to a row
      "CueaaaaceeeiiiAA"
      "EaAooouuyOUcLYPf"
      "aiounNao?--24!<>"
      "###|||||+||+++++"
      "++++-++++++++=++"
      "+++++++++++#####"
      "aBGpSsmtFTOd8fen"
      "=+><()/~o..vn2# ";
  static_assert(sizeof kHigh == 129);
  if (b == 0x10) return '>';
  if (b == 0x11) return '<';
  if (b == 0x1E) return '^';
  if (b == 0x1F) return 'v';
  if (b < 0x20 || b == 0x7F) return b == 0 ? ' ' : '*';
  if (b < 0x80) return static_cast<char>(b);
  return kHigh[b - 0x80];
}

}  // namespace

CellGlyph cellGlyph(const TermCaps& caps, std::uint8_t b) {
  if (const std::string& own = (*caps.glyphs)[b]; !own.empty()) return {false, own};
  if (char letter = boxLetter(b); letter != 0) {
    if (auto drawn = caps.acs.find(letter); drawn != caps.acs.end()) return {true, std::string(1, drawn->second)};
  }
  return {false, std::string(1, asciiStandIn(b))};
}

}  // namespace qz
