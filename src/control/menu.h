// The main menu: the title, the boxed list of the choices, one key.
#pragma once

#include <string>

#include "control/choices.h"
#include "control/session.h"

namespace qz {

/// Draws the title and the box of choices on a cleared screen; the prompt
/// for a key stands on the row below the box.
void drawMenu(Screen& screen);

/// Asks for a key below the box; waits for one, upper-cased and echoed after the prompt.
std::string readMenuKey(Screen& screen, KeySource& keys);

/// Draws, reads and dispatches until a choice finishes the run.
void menuLoop(Session& session);

}  // namespace qz
