// One routine per menu choice: each asks on row 22, sets the field its prompt
// fills, and appends the choice's lines to whatever file the slot holds.
#pragma once

#include <span>
#include <string_view>

#include "control/session.h"

namespace qz {

/// Where every choice's prompt stands.
inline constexpr int kPromptRow = 22;
inline constexpr int kPromptCol = 5;

/// What a choice leaves the run to do next.
enum class After { Menu, Finished };

/// A choice of the menu: the key that picks it, its label in the box, and
/// the routine it runs.
struct MenuChoice {
  std::string_view key;
  std::string_view label;
  After (*run)(Session&);
  /// Set apart below a rule in the box, as the choice that ends the run is.
  bool belowRule = false;
};

/// Every choice, in the order the menu's box lists them.
std::span<const MenuChoice> menuChoices();

/// Choice 1: closes the file held, names the command file and writes its header.
After enterFilename(Session& s);
/// Choice 2.
After chooseForum(Session& s);
/// Choice 3.
After chooseLibrary(Session& s);
/// Choice 4: a download block per file name, until an empty reply.
After chooseFilenames(Session& s);
/// Choice 5: the sign-off lines; the file is closed and the run is finished.
After finish(Session& s);

}  // namespace qz
