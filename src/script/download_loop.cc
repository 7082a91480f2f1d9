/*
 * Asks for file names one after another and appends a download block for each to the command file
 * already open in the slot. The library number must be in the session state by then, since every
 * block ends by waiting for it.
 */
#include "io/prompt.h"
#include "io/text.h"
#include "script/blocks.h"
#include "script/line_shapes.h"

namespace qz {

using namespace script;

namespace {

void downloadBlock(FileSlot& out, const ScriptState& st) {
  const std::string& name = st.fileName;
  out.writeLine(kGuardOpen);
  out.writeLine(kGuardedPause1);
  out.writeLine(guardedSend({kDownload, name, kProtocolB}));
  out.writeLine(kGuardClose);
  out.writeLine(waitLine({kLocalNameQuestion}));
  out.writeLine(kGuardOpen);
  out.writeLine(guardedSend({name, kSendEnd}));
  out.writeLine(kGuardClose);
  out.writeLine(kPause1);
  out.writeLine(join({kGetFile, quoted({name})}));
  out.writeLine(waitLine({kLib, st.libraryNumber}));
}

}  // namespace

void downloadLoop(Session& s) {
  static const std::string kBlankPromptLine = blanks(78);
  for (;;) {
    s.screen.place(kPromptRow, 1);
    // Wipes columns 1 to 78, so that no rest of the previous, perhaps longer, name stays behind
    // the new prompt.
    s.screen.writeLine(kBlankPromptLine);
    s.screen.place(kPromptRow, kPromptCol);
    s.state.fileName = promptedReply(s.screen, s.keys, "Enter Filename to Download: ");
    // An empty reply is the way out, and writes no block.
    if (s.state.fileName.empty()) return;
    downloadBlock(s.slot, s.state);
  }
}

}  // namespace qz
