/*
 * Readies the session so that menu choices can append at once.
 */
#include "control/startup.h"

#include "control/config.h"
#include "io/prompt/prompt.h"

namespace qz {

void startUp(Session& session, ErrorTrap& trap) {
  session.screen.clear();
  session.state.downloadDirectory =
      promptedReply(session.screen, session.keys, "Enter Download Directory for this file: ");
  // Armed before the configuration is read, so a failure there reaches handOver.
  trap.arm();
  readConfiguration(session.slot, session.state);
  session.slot.openForWriting(kDefaultOutputName);
}

}  // namespace qz
