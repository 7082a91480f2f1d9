// One routine per menu choice: each asks on row 22 and appends its lines to
// whatever file the slot holds.
#pragma once

#include "control/session.h"

namespace qz {

/// Choice 1: names the command file and writes its header, dial and log-in lines.
void connectionBlock(Session& session);
/// Choice 2: the command that goes to a forum.
void forumBlock(Session& session);
/// Choice 3: opens a file library and sets the number later downloads wait for.
void libraryBlock(Session& session);
/// Choice 4: a download block per file name, until an empty reply.
void downloadLoop(Session& session);
/// Choice 5: logs off, closes the file and ends the program.
[[noreturn]] void signOffBlock(Session& session);

/// Where every block's prompt stands.
inline constexpr int kPromptRow = 22;
inline constexpr int kPromptCol = 5;

}  // namespace qz
