#include "control/handover.h"

#include <cerrno>

#include "control/afterword.h"
#include "control/program_names.h"
#include "io/console/exits.h"
#include "io/exit_status.h"
#include "io/files/dos_name.h"
#include "io/prompt/key_prompt.h"

namespace qz {
namespace {

// Looked for in the current directory only, and opened there: the descriptor
// is what runs after the key prompt, so a file swapped in meanwhile never does.
// Should the system refuse to start it, the disk closes it again.
struct SetupProgram {
  std::string path;
  OpenFile file;
};

// openErr: the errno of an open that failed, for the advice to name what is there.
SetupProgram findSetupProgram(Disk& disk, int& openErr) {
  // Whether another user could have put it there is the disk's to judge.
  std::string path = pathHere(kSetupProgramName, disk);
  OpenFile file = disk.openProgram(path);
  if (file.fd() < 0) {
    openErr = -file.fd();
    raise(failureForErrno(openErr, FileOp::OpenRead));
  }
  return {path, std::move(file)};
}

void refusal(Screen& screen, const char* first, const char* second) {
  screen.lineEnd();
  screen.writeText(first);
  screen.lineEnd();
  screen.writeText(second);
  screen.lineEnd();
}

}  // namespace

RunOutcome handOver(Session& session, Disk& disk, Host& host, int trappedNumber) {
  // A failure from here on is one inside the trap: the fatal report, with the
  // line below it naming what really failed.
  SetupProgram setup;
  int openErr = 0;
  try {
    setup = findSetupProgram(disk, openErr);
  } catch (const Failure& inside) {
    // Refused for where it lies: no setup program can be run from here.
    DirectoryHold hold = disk.holdOf(disk.currentDirectory());
    if (inside.number() == kPathFileAccessError && openErr != EISDIR && hold != DirectoryHold::Own) {
      return fatalReport(session, inside.number(), inside.location(),
                         afterSharedDirectory(trappedNumber, disk.currentDirectory(), hold == DirectoryHold::Open));
    }
    return fatalReport(session, inside.number(), inside.location(),
                       afterFatalReport(trappedNumber, inside.number(), host.ownSetupProgram(), openErr));
  }
  std::string writing = session.slot.mode() == FileSlot::Mode::Writing ? session.slot.path() : std::string();
  try {
    session.slot.close();
  } catch (const Failure& inside) {
    return fatalReport(session, inside.number(), inside.location(),
                       afterFailedWriteOut(trappedNumber, inside.number(), writing));
  }
  endOfRunKeyPrompt(session.screen, session.keys);
  host.handBackTerminal();
  std::vector<std::string> argv{setup.path};
  argv.insert(argv.end(), host.arguments().begin(), host.arguments().end());
  int err = -host.replaceProcess(setup.file.fd(), argv);
  std::string afterword = afterRefusedStart(trappedNumber, err, host.ownSetupProgram());
  switch (err) {
    case ENOMEM: return {kExitNoMemoryToHandOver, std::move(afterword)};
    case ENOEXEC: refusal(session.screen, "run-time error R6006", "- bad format on exec"); break;
    case E2BIG: refusal(session.screen, "run-time error R6007", "- bad environment on exec"); break;
    default: refusal(session.screen, "run-time error R6005", "- not enough memory on exec"); break;
  }
  return {kExitHandOverRefused, std::move(afterword)};
}

RunOutcome fatalReport(Session& session, int number, const std::string& location, std::string afterword) {
  Screen& screen = session.screen;
  screen.lineEnd();
  screen.writeText(failureText(number));
  for (const char* piece : {" in ", "line ", "No line number in ", "module ", kModuleName, " at address "}) {
    screen.writeText(piece);
  }
  screen.writeText(location);
  screen.lineEnd();
  session.slot.closeQuietly();
  // The run may end at the key prompt, by a signal or the end of input: the
  // line still goes with it.
  try {
    endOfRunKeyPrompt(screen, session.keys);
  } catch (InputEnded& ended) {
    ended.afterword = std::move(afterword);
    throw;
  } catch (Terminated& terminated) {
    terminated.afterword = std::move(afterword);
    throw;
  }
  return {kExitFatalReport, std::move(afterword)};
}

}  // namespace qz
