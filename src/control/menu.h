// The main menu: the title, the boxed list of five choices, one key.
#pragma once

#include <string_view>

#include "control/choices.h"
#include "control/session.h"

namespace qz {

struct MenuChoice {
  std::string_view key;
  After (*run)(Session&);
};

/// Draws rows 1 to 15 of the menu screen on a cleared screen.
void drawMenu(Screen& screen);

/// Waits for a key, upper-cased and echoed after the prompt.
std::string readMenuKey(Screen& screen, KeySource& keys);

/// Draws, reads and dispatches until a choice finishes the run.
void menuLoop(Session& session);

}  // namespace qz
