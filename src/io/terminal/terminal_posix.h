// The real terminal: standard input and output of this process.
#pragma once

#include <memory>
#include <string>

#include "io/terminal/terminal.h"
#include "io/terminal/terminal_setup.h"

namespace qz {

/// Why standard output's terminal cannot show the screen (a printer, or a
/// description without cursor addressing, such as dumb), as one line for
/// standard error; "" when it can.
std::string terminalRefusal(const char* program);

/// A job started in the background stops, as a touch of the terminal would
/// stop it, until the shell brings it to the foreground: neither its modes nor
/// its screen may reach the terminal before. False when no shell can (the
/// process group has none).
bool waitForForeground();

struct OpenTerminal {
  std::unique_ptr<Terminal> terminal;
  TerminalSetup setup;
};

/// Puts an input terminal in raw mode and registers the restore for every road out.
OpenTerminal openPosixTerminal();

}  // namespace qz
