// The road in and out that both programs share: standard streams, a terminal
// that can show the screen, signals, and on the way out the files written out
// and the terminal handed back, whichever road is taken.
#pragma once

#include "control/run_outcome.h"
#include "io/console/console.h"
#include "io/files/file_slot.h"

namespace qz {

/// What a program does on the terminal once it is set up: its session.
// An interface rather than a std::function: a signal at a prompt unwinds every
// frame between there and here twice, and a std::function adds a frame of its
// own to return a struct.
class TerminalBody {
 public:
  virtual ~TerminalBody() = default;
  /// The exit status and the line for standard error the session ends with.
  virtual RunOutcome run(Console& console) = 0;
};

/// Runs body on the terminal and returns its exit status: kExitCutShort when
/// redirected input ran out; a terminating signal ends the process by that signal. slot,
/// when given, is closed with what was written before the terminal is restored.
/// The line for standard error that the run ends with, when there is one, is
/// printed after the terminal is restored. When a redirected output refused the
/// screen, standard error says so (and, after a normal end, what the run wrote:
/// written) and a normal end becomes kExitOutputRefused; a break keeps its 0.
int runInTerminal(const char* program, TerminalBody& body, FileSlot* slot, const char* written = nullptr);

}  // namespace qz
