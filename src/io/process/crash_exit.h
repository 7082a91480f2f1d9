// The bytes a crash sends on its way out, so that even a fatal signal leaves
// the terminal with its cursor shown and on a fresh line.
#pragma once

#include <string_view>

namespace qz::crash {

/// Kept for the handler; the main line calls this whenever the bytes change.
void setExitBytes(std::string_view bytes);
/// Where they go: a non-blocking descriptor of the output terminal, or -1 for
/// standard output itself.
void setOutput(int fd);
/// Writes them, giving a terminal that takes nothing half a second at most;
/// async-signal-safe.
void writeExitBytes();

}  // namespace qz::crash
