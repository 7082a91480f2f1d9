// The keys a terminal sends, as the PC keys they stand for: from its
// description and its quirks.
#pragma once

#include <string_view>

#include "io/keys.h"
#include "io/terminal/quirks.h"
#include "io/terminal/terminfo.h"

namespace qz {

/// The forms a terminal of type term (seen through via) is known to send that
/// its description does not name (st outside keypad transmit mode, say), then
/// each key string of the description that starts with ESC: a scan code, or
/// the character of a keypad key (Enter, / * - + . 0).
KeyTable describedKeys(const terminfo::Description& description, std::string_view term = {},
                       Multiplexer via = Multiplexer::None);

}  // namespace qz
