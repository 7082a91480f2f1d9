// Signals the program reacts to, turned into flags. A handler only sets its
// flag and wakes the wait; the program acts on the flag at its next wait for
// input, between two steps, never in the middle of one.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>

namespace qz::signals {

/// Catches SIGINT, SIGWINCH, the stop signals and every signal whose default
/// ends the process (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPWR, the real-time
/// signals, ...); ignores SIGXFSZ and SIGPIPE, so a file-size limit or a closed
/// pipe is an error value, not a kill; holds back the two real-time signals the
/// C library keeps for itself (32 and 33), which it will not let a program
/// catch. A signal that was ignored when the program started stays ignored.
void install();
/// Reads standard input, waiting as long as it takes: -1 and EINTR, with
/// nothing read, once a signal came (before or during the wait) whose flag is
/// not yet taken.
ssize_t readInput(char* buf, size_t size);
/// poll(2) with every signal let in: -1 and EINTR when one came since the last
/// such wait.
int waitFor(struct pollfd* fds, nfds_t count, int timeoutMs);
/// SIGINT since the last call.
bool takeInterrupt();
/// SIGWINCH since the last call.
bool takeResize();
/// SIGTSTP, SIGTTIN or SIGTTOU since the last call, else 0.
int takeStop();
/// A stop signal is waiting to be acted on.
bool stopPending();
/// SIGCONT since the last call: a stop was served and the process continued.
bool takeContinued();
/// Any signal's flag is set and not yet taken: a wait would come too late for it.
bool anyPending();
/// The terminating signal once one arrived, else 0.
int termination();
/// Ends the run as that signal would (the terminal went away, say).
void terminateAs(int signo);
/// The time the terminal is given for the bytes that give it back once a
/// signal that ends or stops the run came, and for a crash's last bytes: a
/// terminal that reads nothing cannot hold the end up for longer.
inline constexpr std::chrono::milliseconds kLastBytesTime{500};
/// What is left of kLastBytesTime, in whole milliseconds (0 once it is over),
/// counted from the first call with this deadline, which starts out zero and
/// is kept by the caller.
int lastBytesLeftMs(std::chrono::steady_clock::time_point& deadline);
/// Once a terminating signal came, what is left of kLastBytesTime for the
/// last bytes, counted from the first time this is asked; -1 before.
int lastBytesMs();
/// Runs from a handler when a fault (SIGSEGV, SIGABRT, ...) arrives; must be
/// async-signal-safe. The same signals sent by another process end the run as
/// a terminating signal does, with the files written out.
void onFatal(void (*restore)());
/// Every disposition and the mask as they were before install, for a program
/// that replaces this one; a terminating signal that came and was not yet
/// acted on is taken now, by its default action.
void resetForExec();
/// Stops the process by signo as its default action would; returns once continued.
void stopBy(int signo);
/// Ends the process by signo with its default action.
[[noreturn]] void dieBy(int signo);

}  // namespace qz::signals
