#include "control/entry.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "io/console/exits.h"
#include "io/exit_status.h"
#include "io/process/signals.h"
#include "io/process/standard_streams.h"
#include "io/terminal/terminal_posix.h"

namespace qz {

int runInTerminal(const char* program, TerminalBody& body, FileSlot* slot, const char* written) {
  ensureStandardStreams();
  if (std::string why = terminalRefusal(program); !why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return kExitCutShort;
  }
  signals::install();
  bool foreground = waitForForeground();
  // Ended while it waited in the background: nothing is drawn yet.
  if (int signo = signals::termination()) signals::dieBy(signo);
  if (!foreground) {
    std::fprintf(stderr, "%s: started in the background, and no shell can bring it to the foreground\n", program);
    return kExitCutShort;
  }
  OpenTerminal opened = openPosixTerminal();
  if (int err = opened.setup.rawModeError; err != 0) {
    std::fprintf(
        stderr,
        "%s: the terminal would not take raw input (%s), so keys cannot be read one at a time; nothing was written\n",
        program, std::strerror(err));
    return kExitCutShort;
  }
  Console console(*opened.terminal, opened.setup);
  auto closeAll = [&](const std::string& afterword) {
    if (slot != nullptr) slot->closeQuietly();
    console.shutdown();
    if (!afterword.empty()) writeErrorLine(afterword);
  };
  RunOutcome outcome{.status = kExitCutShort};
  int unreadable = 0;  // the errno of a read of the keys that failed
  try {
    outcome = body.run(console);
  } catch (const InputEnded& ended) {
    outcome = {.status = kExitCutShort, .afterword = ended.afterword};
    unreadable = ended.err;
  } catch (const Terminated& t) {
    closeAll(t.afterword);
    signals::dieBy(t.signo);
  }
  closeAll(outcome.afterword);
  // A signal that came while the last screen went out (to a reader that had
  // stopped, say) ends the process by it, as one a moment earlier would have.
  if (int signo = signals::termination(); signo != 0) signals::dieBy(signo);
  // After a normal end the files are complete, but whoever reads the output
  // would take a partial screen for the whole one: so it is no success. A break
  // was the user's own end, whatever became of the screen: it keeps its 0.
  if (int err = console.outputRefused(); err != 0) {
    std::string line = std::string(program) + ": the final screen could not be written to standard output (" +
                       std::strerror(err) + ")";
    bool complete = outcome.status == kExitDone && !outcome.broken;
    if (complete && written != nullptr) line += std::string("; ") + written;
    if (outcome.broken) line += "; the run had ended at a break, and the files stop where it came";
    std::fprintf(stderr, "%s\n", line.c_str());
    if (complete) outcome.status = kExitOutputRefused;
  }
  if (unreadable != 0) {
    std::fprintf(stderr, "%s: the keys could not be read from standard input (%s); the run ended there\n", program,
                 std::strerror(unreadable));
  }
  return outcome.status;
}

}  // namespace qz
