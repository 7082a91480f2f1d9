// Code page 437: the byte set the program stores, and the glyph each byte shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz::cp437 {

/// The Unicode code point that byte b shows as on a PC text screen.
char32_t toUnicode(std::uint8_t b);

/// The byte whose glyph is code point c, if code page 437 has one.
std::optional<std::uint8_t> fromUnicode(char32_t c);

/// Whether byte b is a letter or a digit, as words are made of: the ASCII ones,
/// and every glyph of the code page that Unicode calls a letter (é, ü, ñ, Ç,
/// ß, the Greek letters, ª º ⁿ); not the currency signs, ² or the symbols.
bool isLetterOrDigit(std::uint8_t b);

/// UTF-8 bytes of byte b's glyph; blanks for 0x00 and 0xFF.
std::string glyphUtf8(std::uint8_t b);

/// Encodes one code point as UTF-8.
std::string utf8(char32_t c);

/// Code page 437 bytes spelled in the current locale's character set (LC_CTYPE),
/// as names on the file system are; nothing when the locale cannot spell one.
std::optional<std::string> toLocale(std::string_view bytes);

/// The locale's bytes read back as code page 437; nothing when they are not valid
/// in the locale or name a character code page 437 lacks.
std::optional<std::string> fromLocale(std::string_view bytes);

}  // namespace qz::cp437
