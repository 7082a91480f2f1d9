// "Hit any key to return to system": the last thing a break, a fatal report or
// a hand-over shows.
#pragma once

#include "io/console/key_source.h"
#include "io/console/screen.h"

namespace qz {

/// Shown only when keyboard and screen are both the terminal.
void endOfRunKeyPrompt(Screen& screen, KeySource& keys);

}  // namespace qz
