#include "control/program.h"

#include "control/afterword.h"
#include "control/error_trap.h"
#include "control/handover.h"
#include "control/menu.h"
#include "control/startup.h"
#include "io/console/exits.h"
#include "io/failure.h"
#include "io/prompt/key_prompt.h"

namespace qz {
namespace {

// The one trap. Before it is armed (at the first prompt) a failure ends in the
// fatal report at once; after, the setup program takes over. A failure in the
// hand-over itself is the hand-over's to report, as the trap is entered once.
// An internal failure has no place of its own: the report gives this file's,
// at the catch below.
RunOutcome trapped(Session& session, Disk& disk, Host& host, ErrorTrap& trap, const Failure& failure) {
  if (!trap.armed()) {
    return fatalReport(session, failure.number(), failure.location(),
                       afterFatalReport(0, failure.number(), host.ownSetupProgram()));
  }
  return handOver(session, disk, host, failure.number());
}

}  // namespace

RunOutcome runProgram(Session& session, Disk& disk, Host& host) {
  ErrorTrap trap;
  try {
    try {
      startUp(session, trap);
      menuLoop(session);
      return {};
    } catch (const Failure& failure) {
      return trapped(session, disk, host, trap, failure);
    }
  } catch (const BreakRequested&) {
    session.slot.closeQuietly();
    endOfRunKeyPrompt(session.screen, session.keys);
    return {.broken = true};
  } catch (const std::exception& e) {
    // An internal failure (memory exhausted, say) is never trapped; it has no message.
    return fatalReport(session, 0, locationOf(Where::current()), afterInternalFailure(e.what()));
  }
}

}  // namespace qz
