// Every exit status the two programs end with, as the tables of the README and
// the man pages list them. After a hand-over the status is the setup
// program's own.
#pragma once

namespace qz {

/// The end the user asked for: choice 5, a break at a prompt, the setup
/// program's file written (or an option answered).
inline constexpr int kExitDone = 0;
/// Cut short without a failure: redirected input ran out or could not be
/// read, or there is no terminal that can show the screen; at the setup
/// program, nothing was written.
inline constexpr int kExitCutShort = 1;
/// The fatal report: the run ended unfinished.
inline constexpr int kExitFatalReport = 2;
/// The files are complete, but the redirected standard output refused the final screen.
inline constexpr int kExitOutputRefused = 3;
/// The system had no memory to start the setup program.
inline constexpr int kExitNoMemoryToHandOver = 8;
/// The system refused to start the setup program (after the R600x lines).
inline constexpr int kExitHandOverRefused = 255;

/// Ended by signal signo, as a shell reports it: where a process cannot end
/// by the signal itself, this is the status it ends with.
constexpr int exitStatusOfSignal(int signo) { return 128 + signo; }

}  // namespace qz
