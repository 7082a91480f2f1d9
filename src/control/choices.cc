#include "control/choices.h"

#include "io/console/prompt.h"
#include "io/text.h"
#include "script/blocks.h"
#include "script/line_shapes.h"

namespace qz {
namespace {

// One buffer for every block of the run: a download block costs no allocation.
script::Lines& scratchLines() {
  static script::Lines lines;
  lines.clear();
  return lines;
}

void writeLines(FileSlot& slot, const script::Lines& lines) { slot.writeLines(lines.withLineEnds()); }

std::string askOnPromptRow(Session& s, std::string_view prompt) {
  s.screen.place(kPromptRow, kPromptCol);
  return promptedReply(s.screen, s.keys, prompt);
}

}  // namespace

After enterFilename(Session& s) {
  s.slot.closeAll();
  s.state.commandFileName = askOnPromptRow(s, "Enter cmd filename: ");
  s.slot.openForWriting(script::join({s.state.commandFileName, ".cmd"}));
  std::string date = currentDate(s.clock);  // the date is read before the time
  std::string time = currentTime(s.clock);
  script::Lines& lines = scratchLines();
  script::connectionLines(s.state, date, time, lines);
  writeLines(s.slot, lines);
  return After::Menu;
}

After chooseForum(Session& s) {
  s.state.forumName = askOnPromptRow(s, "Enter Forum Name (CIS Page): ");
  script::Lines& lines = scratchLines();
  script::forumLines(s.state, lines);
  writeLines(s.slot, lines);
  return After::Menu;
}

After chooseLibrary(Session& s) {
  s.state.libraryNumber = askOnPromptRow(s, "Enter Library Number: ");
  script::Lines& lines = scratchLines();
  script::libraryLines(s.state, lines);
  writeLines(s.slot, lines);
  return After::Menu;
}

After chooseFilenames(Session& s) {
  // 78 blanks: the row is cleared up to the cursor's room, columns 79 and 80 stay.
  static const std::string kBlankPromptLine = blanks(78);
  for (;;) {
    s.screen.place(kPromptRow, 1);
    s.screen.writeLine(kBlankPromptLine);
    s.state.fileName = askOnPromptRow(s, "Enter Filename to Download: ");
    if (s.state.fileName.empty()) return After::Menu;
    script::Lines& lines = scratchLines();
    script::downloadLines(s.state, lines);
    writeLines(s.slot, lines);
  }
}

After finish(Session& s) {
  script::Lines& lines = scratchLines();
  script::signOffLines(s.state, lines);
  writeLines(s.slot, lines);
  s.slot.closeAll();
  return After::Finished;
}

}  // namespace qz
