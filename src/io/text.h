// Small byte-string helpers shared by the screen texts and the command-file lines.
#pragma once

#include <string>
#include <string_view>

namespace qz {

/// a..z become A..Z; every other byte, 0x80 and above included, stays.
std::string upperCase(std::string_view text);

/// n blanks.
std::string blanks(int n);

/// The longest text the program holds; a longer one is out of string space.
inline constexpr std::size_t kMaxString = 32767;

}  // namespace qz
