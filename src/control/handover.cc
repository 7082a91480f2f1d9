#include "control/handover.h"

#include <cerrno>

#include "control/afterword.h"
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

SetupProgram findSetupProgram(Disk& disk) {
  // Whether another user could have put it there is the disk's to judge.
  std::string path = pathHere(kSetupProgramName, disk);
  OpenFile file = disk.openProgram(path);
  if (file.fd() < 0) raise(failureForErrno(-file.fd(), FileOp::OpenRead));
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

int handOver(Session& session, Disk& disk, Host& host, int trappedNumber) {
  // A failure from here on is one inside the trap: the fatal report, with the
  // line below it naming what really failed.
  SetupProgram setup;
  try {
    setup = findSetupProgram(disk);
  } catch (const Failure& inside) {
    session.afterword = afterFatalReport(trappedNumber, inside.number(), host.ownSetupProgram());
    return fatalReport(session, inside.number(), inside.location());
  }
  std::string writing = session.slot.mode() == FileSlot::Mode::Writing ? session.slot.path() : std::string();
  try {
    session.slot.closeAll();
  } catch (const Failure& inside) {
    session.afterword = afterFailedWriteOut(trappedNumber, inside.number(), writing);
    return fatalReport(session, inside.number(), inside.location());
  }
  endOfRunKeyPrompt(session.screen, session.keys);
  host.handBackTerminal();
  std::vector<std::string> argv{setup.path};
  argv.insert(argv.end(), host.arguments().begin(), host.arguments().end());
  int err = -host.replaceProcess(setup.file.fd(), argv);
  session.afterword = afterRefusedStart(trappedNumber, err, host.ownSetupProgram());
  constexpr int kRefused = 255;
  switch (err) {
    case ENOMEM: return 8;
    case ENOEXEC: refusal(session.screen, "run-time error R6006", "- bad format on exec"); return kRefused;
    case E2BIG: refusal(session.screen, "run-time error R6007", "- bad environment on exec"); return kRefused;
    default: refusal(session.screen, "run-time error R6005", "- not enough memory on exec"); return kRefused;
  }
}

int fatalReport(Session& session, int number, const std::string& location) {
  Screen& screen = session.screen;
  std::string_view message = failureMessage(number);
  screen.lineEnd();
  screen.writeText(message.empty() ? "Unprintable error" : message);
  for (const char* piece : {" in ", "line ", "No line number in ", "module ", kModuleName, " at address "}) {
    screen.writeText(piece);
  }
  screen.writeText(location);
  screen.lineEnd();
  session.slot.closeQuietly();
  endOfRunKeyPrompt(screen, session.keys);
  return kFatalStatus;
}

}  // namespace qz
