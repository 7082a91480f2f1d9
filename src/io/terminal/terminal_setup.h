// What a terminal told about itself when it was opened: plain data that the
// console reads once.
#pragma once

#include <optional>

#include "io/keys.h"
#include "io/terminal/term_caps.h"

namespace qz {

struct TerminalSetup {
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool utf8 = true;                 ///< the terminal sends UTF-8 (else Latin-1)
  TermCaps caps = xtermCaps(true);  // made once per run: its glyph table is shared
  /// The strings its keys send that the decoder's own forms may not know:
  /// from its description and its quirks; none when it is not described.
  KeyTable keys;
  /// How long a lone Esc waits for the rest of a sequence, as ESCDELAY says;
  /// nothing: the decoder's own wait.
  std::optional<int> escapeDelayMs;
  /// The errno of the terminal's refusal to tell its modes or to take raw
  /// input (EIO, say), or 0: without raw input no screen can be run.
  int rawModeError = 0;
};

}  // namespace qz
