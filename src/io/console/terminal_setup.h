// What a terminal told about itself when it was opened: plain data that the
// console reads once.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "io/console/key_decoder.h"
#include "io/console/renderer.h"

namespace qz {

struct TerminalSetup {
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool utf8 = true;                 ///< the terminal sends UTF-8 (else Latin-1)
  TermCaps caps = xtermCaps(true);  // made once per run: its glyph table is shared
  /// The key strings the terminal's description names, with the key each means.
  std::vector<std::pair<std::string, std::uint8_t>> keys;
  int escapeDelayMs = KeyDecoder::kEscapeTimeoutMs;
};

}  // namespace qz
