// What a terminal told about itself when it was opened: plain data that the
// console reads once.
#pragma once

#include <string>

#include "io/terminal/capabilities.h"
#include "io/terminal/terminfo.h"

namespace qz {

/// How long a lone Esc waits for the rest of a sequence, unless ESCDELAY says
/// otherwise: enough for a key split on a slow link, short enough that Esc feels prompt.
inline constexpr int kDefaultEscapeDelayMs = 100;

struct TerminalSetup {
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool utf8 = true;                 ///< the terminal sends UTF-8 (else Latin-1)
  TermCaps caps = xtermCaps(true);  // made once per run: its glyph table is shared
  /// The terminal's type (TERM) and its description; empty when it is not described.
  std::string term;
  terminfo::Description description;
  int escapeDelayMs = kDefaultEscapeDelayMs;
};

}  // namespace qz
