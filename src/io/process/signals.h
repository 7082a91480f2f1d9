// Signals the program reacts to, turned into flags. The ones that end, stop or
// interrupt the program are held back except while it waits for input, so each
// is acted on at a wait, between two steps, never in the middle of one.
#pragma once

#include <poll.h>

namespace qz::signals {

/// Catches SIGINT, SIGWINCH, the stop signals and every signal whose default
/// ends the process (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPWR, the real-time
/// signals, ...); ignores SIGXFSZ and
/// SIGPIPE, so a file-size limit or a closed pipe is an error value, not a kill.
/// A signal that was ignored when the program started stays ignored.
void install();
/// poll(2) with the held-back signals let in for the wait: -1 and EINTR when one came.
int waitFor(struct pollfd* fds, nfds_t count, int timeoutMs);
/// SIGINT since the last call.
bool takeInterrupt();
/// SIGWINCH since the last call.
bool takeResize();
/// SIGTSTP, SIGTTIN or SIGTTOU since the last call, else 0.
int takeStop();
/// A stop signal is waiting to be acted on.
bool stopPending();
/// Any signal's flag is set and not yet taken: a wait would come too late for it.
bool anyPending();
/// The terminating signal once one arrived, else 0.
int termination();
/// Ends the run as that signal would (the terminal went away, say).
void terminateAs(int signo);
/// Runs from a handler when a fatal signal (SIGSEGV, SIGABRT, ...) arrives; must be
/// async-signal-safe.
void onFatal(void (*restore)());
/// Every disposition and the mask as they were before install, for a program
/// that replaces this one.
void resetForExec();
/// Stops the process by signo as its default action would; returns once continued.
void stopBy(int signo);
/// Ends the process by signo with its default action.
[[noreturn]] void dieBy(int signo);

}  // namespace qz::signals
