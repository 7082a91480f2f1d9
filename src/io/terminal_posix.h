// The real terminal: standard input and output of this process.
#pragma once

#include <memory>

#include "io/terminal.h"

namespace qz {

/// Puts an input terminal in raw mode and registers the restore for every road out.
std::unique_ptr<Terminal> openPosixTerminal();

}  // namespace qz
