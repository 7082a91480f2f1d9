/*
 * Converts between the bytes of a 256-entry glyph table and Unicode, UTF-8 and the current
 * locale's encoding. A byte indexes the table directly; the way back is a binary search in a copy
 * sorted by code point. The locale conversions copy bytes below 0x80 unchanged and depend on the
 * LC_CTYPE in force at the call.
 */
#include "io/cp437.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cwchar>
#include <utility>

namespace qz::cp437 {
namespace {

constexpr std::array<char32_t, 256> kGlyphs = {
#include "io/cp437_table.inc"
};

// Sorted (code point, byte) pairs for the reverse look-up, built once.
const std::array<std::pair<char32_t, std::uint8_t>, 256>& reverseTable() {
  static const auto table = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 256> t{};
    // The code point comes first in the pair, so the default sort gives the order that
    // fromUnicode's binary search needs.
    for (int b = 0; b < 256; ++b) t[b] = {kGlyphs[b], static_cast<std::uint8_t>(b)};
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

}  // namespace

char32_t toUnicode(std::uint8_t b) { return kGlyphs[b]; }

// Goes by fixed byte ranges, so the answer does not change with the locale.
bool isLetterOrDigit(std::uint8_t b) {
  if (b < 0x80) return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
  // Ç..Ü, ƒ, á..º; α..δ, φ, ε; ⁿ. Between them: ¢ £ ¥ ₧, ¿ and the boxes, ∞ ∩ and the other symbols.
  return b <= 0x9A || b == 0x9F || (b >= 0xA0 && b <= 0xA7) || (b >= 0xE0 && b <= 0xEB) || b == 0xED || b == 0xEE ||
         b == 0xFC;
}

std::optional<std::uint8_t> fromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  const auto& t = reverseTable();
  // Byte 0 is the smallest second member, so the search lands on the first pair that holds c.
  auto it = std::lower_bound(t.begin(), t.end(), std::make_pair(c, std::uint8_t{0}));
  if (it == t.end() || it->first != c) return std::nullopt;
  return it->second;
}

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+2592 becomes E2 96 92: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::optional<std::string> toLocale(std::string_view bytes) {
  std::string out;
  std::mbstate_t st{};
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
      continue;
    }
    char buf[MB_LEN_MAX];
    size_t n = std::wcrtomb(buf, static_cast<wchar_t>(kGlyphs[b]), &st);
    // One character the locale cannot spell discards the whole result; empty input gives an empty
    // string instead.
    if (n == static_cast<size_t>(-1)) return std::nullopt;
    out.append(buf, n);
  }
  return out;
}

std::optional<std::string> fromLocale(std::string_view bytes) {
  std::string out;
  std::mbstate_t st{};
  while (!bytes.empty()) {
    auto b = static_cast<unsigned char>(bytes.front());
    if (b < 0x80) {
      out += bytes.front();
      bytes.remove_prefix(1);
      continue;
    }
    wchar_t wc = 0;
    size_t n = std::mbrtowc(&wc, bytes.data(), bytes.size(), &st);
    // The error results -1 and -2 are huge as size_t, so the size comparison catches both.
    if (n == 0 || n > bytes.size()) return std::nullopt;  // invalid or cut short
    auto byte = fromUnicode(static_cast<char32_t>(wc));
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
    bytes.remove_prefix(n);
  }
  return out;
}

std::string glyphUtf8(std::uint8_t b) {
  if (b == 0x00 || b == 0xFF) return " ";
  return utf8(kGlyphs[b]);
}

}  // namespace qz::cp437
