#include "control/printable_path.h"

#include <cstdint>

namespace qz {
namespace {

// The length of the UTF-8 character at the start of s, when it is a whole one
// and no C1 control (U+0080 to U+009F, which a terminal takes as commands); 0
// otherwise.
size_t shownCharacter(std::string_view s) {
  auto b = [&](size_t i) { return static_cast<std::uint8_t>(s[i]); };
  std::uint8_t lead = b(0);
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || s.size() < length) return 0;
  std::uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b(i) & 0x3F);
  }
  constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return code <= 0x9F ? 0 : length;
}

}  // namespace

std::string printablePath(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    auto b = static_cast<std::uint8_t>(path[0]);
    size_t length = b < 0x80 ? (b >= 0x20 && b != 0x7F ? 1 : 0) : shownCharacter(path);
    if (length == 0) {
      out += '?';
      path.remove_prefix(1);
    } else {
      out += path.substr(0, length);
      path.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace qz
