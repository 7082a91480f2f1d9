// Signals the program reacts to, turned into flags and a wake-up descriptor so
// that a wait in poll(2) ends when one arrives.
#pragma once

namespace qz::signals {

/// Catches SIGINT, SIGTERM, SIGHUP and SIGWINCH; ignores SIGXFSZ and SIGPIPE, so a
/// file-size limit or a closed pipe is an error value, not a kill.
void install();
/// Readable after any caught signal.
int wakeFd();
void drainWake();
/// SIGINT since the last call.
bool takeInterrupt();
/// SIGWINCH since the last call.
bool takeResize();
/// SIGTERM or SIGHUP once one arrived, else 0.
int termination();
/// Runs from a handler when a fatal signal (SIGSEGV, SIGABRT, ...) arrives; must be
/// async-signal-safe.
void onFatal(void (*restore)());
/// Every disposition and the mask as they were before install, for a program
/// that replaces this one.
void resetForExec();
/// Ends the process by signo with its default action.
[[noreturn]] void dieBy(int signo);

}  // namespace qz::signals
