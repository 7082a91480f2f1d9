#include "setup/setup_program.h"

#include <cerrno>
#include <cstring>

#include "control/config.h"
#include "io/console/exits.h"
#include "io/exit_status.h"
#include "io/failure.h"
#include "io/files/dos_name.h"
#include "io/files/file_slot.h"
#include "io/files/path_parts.h"
#include "io/prompt/prompt.h"

namespace qz::setup {
namespace {

/// The reply that empties a value, even one with a current value to keep.
constexpr std::string_view kEmptyReply = "\"\"";

struct Current {
  std::string name;        // the entry in this directory, in whatever case it exists
  std::string target;      // the file to replace: the entry, or where its link points
  std::string problem;     // why it cannot be written, found before any question
  bool untrusted = false;  // there, but another user's or open to others: not read
  bool throughLink = false;
  bool secondName = false;  // there, the user's own, but with another name too
  std::optional<ConfigItems> items;
};

// A link is written through to its target, as editors do, but only a link of
// the user's own: in a shared directory anyone could plant one.
std::string followLink(Disk& disk, const std::string& path, std::string& problem) {
  std::string target;
  int err = disk.followOwnLinks(path, target);
  if (err == -EACCES) problem = baseName(path) + " is a link owned by another user; it is not followed";
  if (err != 0 && err != -EACCES) problem = std::strerror(-err);
  return err == 0 ? target : path;
}

// Found before the first question, so that nothing is typed in vain.
std::string writeProblem(Disk& disk, const std::string& target) {
  std::string dir = directoryOf(target);
  // quillzap would refuse the new file as it refuses the old one.
  if (disk.holdOf(dir) == DirectoryHold::Open) {
    return "the directory " + dir +
           " can be changed by other users, and quillzap reads QUILLZAP.CFG only from a directory nobody else can "
           "change; run qzsetup in a directory of your own";
  }
  Replaceable r = disk.mayReplace(target);
  switch (r.answer) {
    case Replaceable::Answer::Yes: return {};
    case Replaceable::Answer::NotARegularFile: return target + " is not a regular file";
    case Replaceable::Answer::DirectoryRefuses:
      return "the directory " + dir + " is not writable (" + std::strerror(r.err) + ")";
    case Replaceable::Answer::OwnerOnly:
      return baseName(target) + " belongs to another user, and the sticky directory " + dir +
             " lets only its owner replace it";
  }
  return {};
}

Current findCurrent(Disk& disk) {
  Current c;
  ResolvedName r = resolveHere(kConfigFileName, disk);
  if (r.failure != 0) {  // the working directory is gone or cannot be named: no other stands in
    c.name = kConfigFileName;
    c.problem = "the current directory cannot be found";
    return c;
  }
  const std::string& path = r.path;
  c.name = baseName(path);
  c.target = followLink(disk, path, c.problem);
  c.throughLink = c.target != path;
  if (c.problem.empty()) c.problem = writeProblem(disk, c.target);
  c.secondName = disk.mayReplace(c.target).secondName;
  try {
    FileSlot slot(disk);
    ScriptState st;
    readConfiguration(slot, st);
    c.items = ConfigItems{st.userId, st.password, st.dialTarget, st.closingCommand, st.returnDirectory};
  } catch (const Failure& f) {
    // Missing or unreadable: every question starts without a current value.
    c.untrusted = f.number() == kPathFileAccessError && disk.exists(path);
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
    if (current && item == 0) screen.writeText(" (Enter keeps a value, \"\" empties it)");
    // Where a value often holds a comma or blanks (an ID such as 76543,210, a
    // command with its argument), a new user would quote it as the file does.
    if (!current && (item == 0 || item == 3)) screen.writeText(" (no quotes needed)");
    std::string reply = editReply(screen, keys, ": ", editor);
    if (reply == kEmptyReply) return {};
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
  if (!current.problem.empty()) {
    screen.writeLine("qzsetup: cannot write " + current.name + ": " + current.problem + ".");
    return kExitCutShort;
  }
  if (current.untrusted) {
    screen.writeLine(current.name + (current.secondName
                                         ? " is not read: it has a second name (a hard link), which may lie where "
                                           "another user can change it."
                                         : " is not read: another user owns it, or others may change it."));
    screen.writeLine("Its values are not shown; the new file replaces it, for you alone.");
  }
  ConfigItems items;
  try {
    for (size_t i = 0; i < items.size(); ++i) {
      items[i] = ask(screen, keys, i, current.items ? std::optional(current.items->at(i)) : std::nullopt);
    }
  } catch (const BreakRequested&) {
    screen.lineEnd();
    screen.writeLine("Nothing was written.");
    return kExitCutShort;
  } catch (const InputEnded& e) {
    screen.lineEnd();
    if (e.err != 0) {
      screen.writeLine(std::string("The keys could not be read (") + std::strerror(e.err) + "); " + current.name +
                       " is unchanged.");
    } else {
      screen.writeLine("Input ended before all five settings were given; " + current.name + " is unchanged.");
    }
    return kExitCutShort;
  }
  screen.lineEnd();
  if (std::string why = writeConfiguration(disk, current.target, items); !why.empty()) {
    screen.writeLine("qzsetup: cannot write " + current.target + ": " + why);
    return kExitCutShort;
  }
  std::string through = current.throughLink ? " (through its link, to " + current.target + ")" : std::string();
  screen.writeLine(current.name + " written" + through + ".");
  return kExitDone;
}

}  // namespace qz::setup
