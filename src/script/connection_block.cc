/*
 * Asks for a file name, opens that command file and writes the header, the dial and the log-in
 * straight to the session's slot. The slot is left open on return, so the blocks for the other
 * choices append to the same file and this one has to run before them.
 */
#include "io/prompt.h"
#include "script/blocks.h"
#include "script/line_shapes.h"

namespace qz {

using namespace script;

void connectionBlock(Session& s) {
  // Lets go of a file left open by an earlier choice before the slot takes a new one.
  s.slot.closeAll();
  s.screen.place(kPromptRow, kPromptCol);
  s.state.commandFileName = promptedReply(s.screen, s.keys, "Enter cmd filename: ");
  // With the name CALL the file is CALL.cmd; the state keeps CALL without the extension.
  s.slot.openForWriting(join({s.state.commandFileName, ".cmd"}));
  const ScriptState& st = s.state;
  s.slot.writeLine(comment(""));
  s.slot.writeLine(comment(currentDate(s.clock)));  // read as the line is written
  s.slot.writeLine(comment(currentTime(s.clock)));
  s.slot.writeLine(kGeneratedBy);
  s.slot.writeLine(comment(""));
  s.slot.writeLine(kAlarmOff);
  s.slot.writeLine(join({kChdir, quoted({st.downloadDirectory})}));
  s.slot.writeLine(join({kMessage, quoted({kDialingMessage})}));
  s.slot.writeLine(join({kDial, st.dialTarget}));
  s.slot.writeLine(waitLine({kConnectSpeed}));
  s.slot.writeLine(kGuardOpen);
  s.slot.writeLine(kGuardedPause1);
  s.slot.writeLine(guardedSend({kCaretC}));
  s.slot.writeLine(kGuardClose);
  s.slot.writeLine(waitLine({kUserIdPrompt}));
  s.slot.writeLine(kGuardOpen);
  s.slot.writeLine(guardedSend({st.userId, kSendEnd}));
  s.slot.writeLine(kGuardClose);
  s.slot.writeLine(waitLine({kPasswordPrompt}));
  s.slot.writeLine(kGuardOpen);
  s.slot.writeLine(guardedSend({st.password, kSendEnd}));
  s.slot.writeLine(kGuardClose);
  s.slot.writeLine(kPause10);
}

}  // namespace qz
