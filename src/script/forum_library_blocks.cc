/*
 * Asks for a forum name or a library number, keeps the reply in the session state and writes the
 * matching send and wait lines to the open slot.
 */
#include "io/prompt.h"
#include "script/blocks.h"
#include "script/line_shapes.h"

namespace qz {

using namespace script;

void forumBlock(Session& s) {
  s.screen.place(kPromptRow, kPromptCol);
  s.state.forumName = promptedReply(s.screen, s.keys, "Enter Forum Name (CIS Page): ");
  s.slot.writeLine(plainSend({kGo, s.state.forumName, kSendEnd}));
  s.slot.writeLine(waitLine({kCaretG}));
}

// The number outlives this call: download blocks written later wait for the same text.
void libraryBlock(Session& s) {
  s.screen.place(kPromptRow, kPromptCol);
  s.state.libraryNumber = promptedReply(s.screen, s.keys, "Enter Library Number: ");
  s.slot.writeLine(kGuardOpen);
  s.slot.writeLine(guardedSend({kLib, s.state.libraryNumber, kSendEnd}));
  s.slot.writeLine(kGuardClose);
  s.slot.writeLine(waitLine({kLib, s.state.libraryNumber}));
}

}  // namespace qz
