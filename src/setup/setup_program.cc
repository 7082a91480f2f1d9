#include "setup/setup_program.h"

#include "control/config.h"
#include "io/dos_name.h"
#include "io/exits.h"
#include "io/failure.h"
#include "io/file_slot.h"
#include "io/prompt.h"
#include "setup/config_writer.h"

namespace qz::setup {
namespace {

struct Current {
  std::string path;  // the file to replace, in whatever case it exists
  std::optional<ConfigItems> items;
};

Current findCurrent(Disk& disk) {
  Current c;
  ResolvedName r = resolveName(normaliseName(kConfigFileName, disk.currentDirectory()), disk);
  c.path = r.failure == 0 ? r.path : disk.currentDirectory() + "/" + kConfigFileName;
  try {
    FileSlot slot(disk);
    ScriptState st;
    readConfiguration(slot, st);
    c.items = ConfigItems{st.userId, st.password, st.dialTarget, st.closingCommand, st.returnDirectory};
  } catch (const Failure&) {
    // Missing or unreadable: every question starts without a current value.
  }
  return c;
}

std::string ask(Screen& screen, KeySource& keys, size_t item, const std::optional<std::string>& current) {
  bool password = item == 1;
  LineEditor editor(screen);
  editor.setMasked(password);
  for (;;) {
    screen.writeText(kItemLabels[item]);
    if (current && password) screen.writeText(" [Enter keeps the current one]");
    if (current && !password) {
      screen.writeText(" [");
      screen.writeGlyphs(*current);
      screen.writeText("]");
    }
    std::string reply = editReply(screen, keys, ": ", editor);
    if (reply.empty() && current) return *current;
    EncodedItem e = encodeItem(reply);
    if (e.line) return reply;
    screen.writeLine("Cannot store this: it holds " + e.refusal + ".");
  }
}

}  // namespace

int runSetup(Screen& screen, KeySource& keys, Disk& disk) {
  screen.clear();
  screen.writeLine("QUILLZAP setup");
  screen.writeLine("Writes QUILLZAP.CFG in this directory. Replies are stored exactly as typed.");
  screen.lineEnd();
  Current current = findCurrent(disk);
  ConfigItems items;
  try {
    for (size_t i = 0; i < items.size(); ++i) {
      items[i] = ask(screen, keys, i, current.items ? std::optional(current.items->at(i)) : std::nullopt);
    }
  } catch (const BreakRequested&) {
    screen.lineEnd();
    screen.writeLine("Nothing was written.");
    return 1;
  }
  screen.lineEnd();
  if (std::string why = writeConfigFile(current.path, items); !why.empty()) {
    screen.writeLine("qzsetup: cannot write " + current.path + ": " + why);
    return 1;
  }
  screen.writeLine(std::string(kConfigFileName) + " written.");
  return 0;
}

}  // namespace qz::setup
