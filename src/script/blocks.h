// The lines each menu choice appends to the command file, built from the
// script state alone: no prompt, no file, no clock. Each adds to out.
#pragma once

#include <string_view>

#include "script/line_shapes.h"
#include "script/script_state.h"

namespace qz::script {

/// Choice 1: the header with the date and time of the run, the dial and the log-in.
void connectionLines(const ScriptState& st, std::string_view date, std::string_view time, Lines& out);
/// Choice 2: the command that goes to the forum.
void forumLines(const ScriptState& st, Lines& out);
/// Choice 3: opens the library; later downloads wait for its number.
void libraryLines(const ScriptState& st, Lines& out);
/// Choice 4: one download block, for st.fileName.
void downloadLines(const ScriptState& st, Lines& out);
/// Choice 5: logs off, hangs up, changes back and runs the closing command.
void signOffLines(const ScriptState& st, Lines& out);

}  // namespace qz::script
