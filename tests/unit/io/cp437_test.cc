#include "io/cp437.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cctype>
#include <clocale>
#include <cwchar>
#include <cwctype>

namespace qz {
namespace {

// Both blank bytes show as a plain blank, which a terminal cannot take for
// anything else; every other byte shows its own glyph.
TEST(Cp437, GlyphsOnTheScreen) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
  } cases[] = {
      {0x00, " "},      {0xFF, " "},      {0x20, " "},      {0x41, "A"},      {0x01, "\u263A"},
      {0x0D, "\u266A"}, {0x1A, "\u2192"}, {0x7F, "\u2302"}, {0xC9, "\u2554"}, {0xFE, "\u25A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437::glyphUtf8(c.byte), c.utf8) << int(c.byte);
}

// Each length of the encoding at both of its ends.
TEST(Cp437, CodePointsEncodeAsUtf8) {
  struct Case {
    char32_t code;
    const char* utf8;
  } cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437::utf8(c.code), c.utf8) << std::hex << static_cast<unsigned>(c.code);
}

TEST(Cp437, EveryByteButTheBlanksRoundTripsThroughItsCodePoint) {
  for (int b = 1; b < 0xFF; ++b) {
    auto back = cp437::fromUnicode(cp437::toUnicode(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
}

// Only characters of the code page have a byte: the C1 controls, for one, do not.
// Words are made of what Unicode calls letters and digits: the C library's own
// classes (in its built-in UTF-8 locale) agree on every glyph.
TEST(Cp437, LettersAndDigitsAreTheGlyphsUnicodeCallsSo) {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  ASSERT_NE(utf8, static_cast<locale_t>(nullptr)) << "the C library has no C.UTF-8";
  for (int b = 0; b < 256; ++b) {
    auto c = static_cast<wint_t>(cp437::toUnicode(static_cast<std::uint8_t>(b)));
    bool alnum = b < 0x80 ? (std::isalnum(b) != 0) : (iswalnum_l(c, utf8) != 0);
    EXPECT_EQ(cp437::isLetterOrDigit(static_cast<std::uint8_t>(b)), alnum) << std::hex << b;
  }
  freelocale(utf8);
}

TEST(Cp437, SomeLettersAndSomeNot) {
  struct Case {
    std::uint8_t byte;
    bool letter;
  } cases[] = {
      {'a', true},   {'Z', true},  {'0', true},  {'9', true},
      {'_', false},  {'-', false}, {' ', false}, {0x80, true},  // Ç
      {0x81, true},                                             // ü
      {0x82, true},                                             // é
      {0x9A, true},                                             // Ü
      {0x9B, false},                                            // ¢
      {0x9C, false},                                            // £
      {0x9E, false},                                            // ₧
      {0x9F, true},                                             // ƒ
      {0xA4, true},                                             // ñ
      {0xA7, true},                                             // º
      {0xA8, false},                                            // ¿
      {0xC4, false},                                            // ─
      {0xE1, true},                                             // ß
      {0xEC, false},                                            // ∞
      {0xEE, true},                                             // ε
      {0xEF, false},                                            // ∩
      {0xFC, true},                                             // ⁿ
      {0xFD, false},                                            // ²
      {0x01, false},                                            // ☺
  };
  for (const auto& c : cases) EXPECT_EQ(cp437::isLetterOrDigit(c.byte), c.letter) << std::hex << int{c.byte};
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
  for (char32_t c : {char32_t{0x80}, char32_t{0x9F}, char32_t{0xA9}, char32_t{0x20AC}, char32_t{0x1F600}}) {
    EXPECT_FALSE(cp437::fromUnicode(c).has_value()) << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(cp437::fromUnicode(0x7F), 0x7F);
  EXPECT_EQ(cp437::fromUnicode(0xC7), 0x80) << "Ç";
}

// What the screen sends for each glyph is UTF-8 that the C library reads back
// as that glyph's own character: ¢, ¥, the boxes and the rest alike.
TEST(Cp437, EveryGlyphIsSentAsTheUtf8OfItsCharacter) {
  std::string old = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int b = 1; b < 0xFF; ++b) {
    std::string sent = cp437::glyphUtf8(static_cast<std::uint8_t>(b));
    std::mbstate_t st{};
    wchar_t wc = 0;
    size_t n = std::mbrtowc(&wc, sent.data(), sent.size(), &st);
    EXPECT_EQ(n, sent.size()) << b;
    EXPECT_EQ(static_cast<char32_t>(wc), cp437::toUnicode(static_cast<std::uint8_t>(b))) << b;
  }
  std::setlocale(LC_CTYPE, old.c_str());
}

}  // namespace
}  // namespace qz
