// The real terminal: standard input and output of this process.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/console/renderer.h"
#include "io/console/terminal.h"
#include "io/console/terminal_setup.h"

namespace qz {

/// The key sequences the terminfo description of term names, with the key each
/// stands for; empty when the description is not installed.
std::vector<std::pair<std::string, std::uint8_t>> describedKeys(const char* term);

/// What the renderer gets from the terminfo description of term, in a UTF-8
/// locale or in the current one; nothing when the description is not installed.
std::optional<TermCaps> describedCaps(const char* term, bool utf8);

/// True when the description of term is installed and can move the cursor (cup).
bool describesCursorAddressing(const char* term);

/// Why standard output's terminal cannot show the screen (a description without
/// cursor addressing, such as dumb), as one line for standard error; "" when it can.
std::string terminalRefusal(const char* program);

struct OpenTerminal {
  std::unique_ptr<Terminal> terminal;
  TerminalSetup setup;
};

/// Puts an input terminal in raw mode and registers the restore for every road out.
OpenTerminal openPosixTerminal();

}  // namespace qz
