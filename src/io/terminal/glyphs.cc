/*
 * Builds the tables that spell code page 437 bytes for the terminal. The UTF-8 and ASCII ones are
 * made on first call and shared; another locale gets a copy of the ASCII one, filled through
 * wcrtomb. That follows LC_CTYPE, so useUserLocale has to run first.
 */
#include "io/terminal/glyphs.h"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>

#include "io/cp437.h"

namespace qz {

std::shared_ptr<const GlyphTable> utf8Glyphs() {
  static const auto table = [] {
    auto g = std::make_shared<GlyphTable>();
    for (int b = 0; b < 256; ++b) (*g)[b] = cp437::glyphUtf8(static_cast<std::uint8_t>(b));
    return std::shared_ptr<const GlyphTable>(g);
  }();
  return table;
}

std::shared_ptr<const GlyphTable> asciiGlyphs() {
  static const auto table = [] {
    auto g = std::make_shared<GlyphTable>();
    for (int b = 0x20; b < 0x7F; ++b) (*g)[b] = std::string(1, static_cast<char>(b));
    (*g)[0].assign(1, ' ');  // NUL and 0xFF show as blanks
    (*g)[0xFF].assign(1, ' ');
    return std::shared_ptr<const GlyphTable>(g);
  }();
  return table;
}

// A single-byte set's bytes 0x80..0x9F are control codes to many terminals, so
// they are never used.
std::shared_ptr<const GlyphTable> glyphsOfLocale(bool utf8) {
  if (utf8) return utf8Glyphs();
  auto table = std::make_shared<GlyphTable>(*asciiGlyphs());
  GlyphTable& g = *table;
  for (int b = 0x80; b < 0xFF; ++b) {
    char buf[MB_LEN_MAX];
    std::mbstate_t st{};
    size_t n = std::wcrtomb(buf, static_cast<wchar_t>(cp437::toUnicode(static_cast<std::uint8_t>(b))), &st);
    // A character the locale lacks gives -1, and its slot stays empty.
    if (n == static_cast<size_t>(-1) || n == 0) continue;
    bool safe = true;
    for (size_t i = 0; i < n; ++i) {
      auto c = static_cast<unsigned char>(buf[i]);
      // Inside a multibyte character 0x80 to 0x9F can be a plain trail byte, so only a lone one is
      // refused.
      if (c < 0x20 || c == 0x7F || (n == 1 && c >= 0x80 && c < 0xA0)) safe = false;
    }
    if (safe) g[b].assign(buf, n);
  }
  return table;
}

bool useUserLocale() {
  // If this fails, the locale already in force is tested.
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace qz
