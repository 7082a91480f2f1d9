/*
 * Maps letters and digits to their Alt scan codes by keyboard row, and spells keys out as text.
 */
#include "io/keys.h"

#include <cstdio>
#include <cstring>

namespace qz {

std::uint8_t altScanCode(char c) {
  // Scan codes follow the PC keyboard's rows.
  static constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr std::uint8_t kFirst[] = {0x10, 0x1E, 0x2C};
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (int r = 0; r < 3; ++r) {
    // strchr also finds the terminating NUL, hence the test of c. 's' becomes 'S', index 1 of the
    // second row: 0x1E + 1 = 0x1F.
    if (const char* p = std::strchr(kRows[r], c); p != nullptr && c != '\0') {
      return static_cast<std::uint8_t>(kFirst[r] + (p - kRows[r]));
    }
  }
  // '1' to '9' give 0x78 to 0x80; '0' follows '9'.
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  return 0;
}

std::string codesOf(const Key& key) {
  if (key.kind == Key::Kind::Break) return "Break";
  if (key.kind == Key::Kind::Refused) return "Refused";
  char buf[32];
  if (key.isExtended()) {
    std::snprintf(buf, sizeof buf, "ext(0x%02X)", key.byte());
  } else if (key.isOrdinary()) {
    std::snprintf(buf, sizeof buf, "byte(0x%02X)", key.byte());
  } else {
    std::snprintf(buf, sizeof buf, "text(%zu bytes)", static_cast<size_t>(key.length));
  }
  return buf;
}

}  // namespace qz
