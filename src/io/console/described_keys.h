// The keys a terminal's description names, as the PC keys they stand for.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "io/terminal/terminfo.h"

namespace qz {

/// Each key string of the description that starts with ESC, with its key's scan code.
std::vector<std::pair<std::string, std::uint8_t>> describedKeys(const terminfo::Description& description);

}  // namespace qz
