// A terminal's terminfo description as plain data: the strings this program
// uses, read once, so that everything built from them can be tested with a
// description written in the test.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qz::terminfo {

struct Description {
  /// By terminfo name, padding removed; a string the description lacks is absent.
  std::map<std::string, std::string, std::less<>> strings;
  bool hardCopy = false;  ///< hc: a printer, which cannot show a screen
  bool generic = false;   ///< gn: a stand-in for a terminal that is not known

  /// The named string, or "" when the description has none. A name that the
  /// reader never reads would always be "": asking for one throws
  /// std::logic_error, so every test that builds capabilities catches it.
  std::string_view get(std::string_view name) const;
};

/// Whether the reader reads the string of that name (the screen's, the row
/// edits' and the keys' lists).
bool isRead(std::string_view name);

/// The installed description of term, or nothing when it is not installed.
std::optional<Description> describe(const char* term);

/// The description of this process's own terminal (TERM, for the terminal on
/// fd), read on the first call and kept; nothing when it is not installed.
const std::optional<Description>& ownDescription(int fd);

/// The string with its padding ($<5>) taken out.
std::string withoutPadding(std::string s);

/// A parameterised string (cup, Ss) with its parameters put in, padding removed.
std::string withParameters(std::string_view cap, int p1, int p2 = 0);

}  // namespace qz::terminfo
