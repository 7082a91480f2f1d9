/*
 * Upper-cases ASCII letters byte by byte, whatever the locale, and builds runs of spaces.
 */
#include "io/text.h"

namespace qz {

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Zero or a negative n gives an empty string.
std::string blanks(int n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' '); }

}  // namespace qz
