// The lines each menu choice appends to the command file, built from the
// script state alone: no prompt, no file, no clock.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_state.h"

namespace qz::script {

using Lines = std::vector<std::string>;

/// "IF WAITFOR", the lines, "ENDIF": a step that runs only once the host asks.
Lines guarded(std::initializer_list<std::string> lines);

/// Choice 1: the header with the date and time of the run, the dial and the log-in.
Lines connectionLines(const ScriptState& st, std::string_view date, std::string_view time);
/// Choice 2: the command that goes to the forum.
Lines forumLines(const ScriptState& st);
/// Choice 3: opens the library; later downloads wait for its number.
Lines libraryLines(const ScriptState& st);
/// Choice 4: one download block, for st.fileName.
Lines downloadLines(const ScriptState& st);
/// Choice 5: logs off, hangs up, changes back and runs the closing command.
Lines signOffLines(const ScriptState& st);

}  // namespace qz::script
