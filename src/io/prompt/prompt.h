// A prompt with its edited reply, as the user answers every question.
#pragma once

#include <string>
#include <string_view>

#include "io/console/key_source.h"
#include "io/console/screen.h"
#include "io/prompt/line_editor.h"

namespace qz {

/// Writes the prompt at the cursor and returns the raw reply once Enter is pressed.
/// A break ends the program: "*Break*", the keyboard emptied, BreakRequested thrown.
std::string editReply(Screen& screen, KeySource& keys, std::string_view prompt, LineEditor& editor);

/// The value of a reply; an invalid reply gives "Redo from start" and the prompt again.
std::string promptedReply(Screen& screen, KeySource& keys, std::string_view prompt);

}  // namespace qz
