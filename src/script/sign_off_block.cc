/*
 * Writes the guarded closing step to the command file, closes what the slot holds, then throws
 * ProgramEnd with 0, so control never returns to the caller.
 */
#include "io/exits.h"
#include "script/blocks.h"
#include "script/line_shapes.h"

namespace qz {

using namespace script;

void signOffBlock(Session& s) {
  const ScriptState& st = s.state;
  s.slot.writeLine(kGuardOpen);
  s.slot.writeLine(guardedSend({kOff}));
  s.slot.writeLine(kGuardedPause10);
  s.slot.writeLine(kGuardedHangUp);
  s.slot.writeLine(join({kGuardedChdir, quoted({st.returnDirectory})}));
  s.slot.writeLine(join({kIndent, st.closingCommand}));
  s.slot.writeLine(kGuardClose);
  s.slot.closeAll();
  throw ProgramEnd{0};
}

}  // namespace qz
