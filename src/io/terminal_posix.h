// The real terminal: standard input and output of this process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "io/terminal.h"

namespace qz {

/// The key sequences the terminfo description of term names, with the key each
/// stands for; empty when the description is not installed.
std::vector<std::pair<std::string, std::uint8_t>> describedKeys(const char* term);

/// Puts an input terminal in raw mode and registers the restore for every road out.
std::unique_ptr<Terminal> openPosixTerminal();

}  // namespace qz
