// ESCDELAY, as curses programs read it: how long a lone Esc waits for the
// rest of a sequence.
#pragma once

#include <optional>

namespace qz {

/// The delay in milliseconds that an ESCDELAY value gives: a whole number from
/// 1 to 10000 and nothing else; otherwise none, and the decoder's own wait holds.
std::optional<int> escapeDelayFrom(const char* value);

}  // namespace qz
