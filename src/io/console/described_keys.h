// The keys a terminal's description names, as the PC keys they stand for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/console/keys.h"
#include "io/terminal/terminfo.h"

namespace qz {

/// Each key string of the description that starts with ESC, with its key: a
/// scan code, or the character of a keypad key (Enter, / * - + . 0); for a
/// terminal known to send other forms as well outside keypad transmit mode
/// (st), those too.
std::vector<std::pair<std::string, Key>> describedKeys(const terminfo::Description& description,
                                                       std::string_view term = {});

}  // namespace qz
