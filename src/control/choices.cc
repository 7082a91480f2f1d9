#include "control/choices.h"

#include "io/failure.h"
#include "io/prompt/prompt.h"
#include "io/text.h"
#include "script/blocks.h"
#include "script/line_shapes.h"

namespace qz {
namespace {

// Builds a block in the session's buffer and appends it to the file the slot
// holds. A line too long to be built stops the block there, but every line
// before it reaches the slot, exactly as if each had been written on its own.
// A failed write is reported at the choice that made the block, so each
// choice's failure has a location of its own.
template <class Build>
void appendBlock(Session& s, Build&& build, Where where = Where::current()) {
  s.lines.clear();
  try {
    build(s.lines);
  } catch (const Failure&) {
    s.slot.writeLines(s.lines.withLineEnds(), where);
    throw;
  }
  s.slot.writeLines(s.lines.withLineEnds(), where);
}

std::string askOnPromptRow(Session& s, std::string_view prompt) {
  s.screen.place(kPromptRow, kPromptCol);
  return promptedReply(s.screen, s.keys, prompt);
}

}  // namespace

After enterFilename(Session& s) {
  s.slot.close();
  s.state.commandFileName = askOnPromptRow(s, "Enter cmd filename: ");
  s.slot.openForWriting(script::join({s.state.commandFileName, ".cmd"}));
  std::string date = currentDate(s.clock);  // the date is read before the time
  std::string time = currentTime(s.clock);
  appendBlock(s, [&](script::Lines& out) { script::connectionLines(s.state, date, time, out); });
  return After::Menu;
}

After chooseForum(Session& s) {
  s.state.forumName = askOnPromptRow(s, "Enter Forum Name (CIS Page): ");
  appendBlock(s, [&](script::Lines& out) { script::forumLines(s.state, out); });
  return After::Menu;
}

After chooseLibrary(Session& s) {
  s.state.libraryNumber = askOnPromptRow(s, "Enter Library Number: ");
  appendBlock(s, [&](script::Lines& out) { script::libraryLines(s.state, out); });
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
    appendBlock(s, [&](script::Lines& out) { script::downloadLines(s.state, out); });
  }
}

After finish(Session& s) {
  appendBlock(s, [&](script::Lines& out) { script::signOffLines(s.state, out); });
  s.slot.close();
  return After::Finished;
}

std::span<const MenuChoice> menuChoices() {
  static constexpr MenuChoice kChoices[] = {
      {"1", "Enter Filename", enterFilename},     // the command file and its header
      {"2", "Choose Forum", chooseForum},         // the forum's lines
      {"3", "Choose DL", chooseLibrary},          // the file library's lines
      {"4", "Choose Filename", chooseFilenames},  // a download block per name
      {"5", "Finished", finish, true},            // the sign-off; the run ends
  };
  return kChoices;
}

}  // namespace qz
