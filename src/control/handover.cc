#include "control/handover.h"

#include <cerrno>

#include "io/console/key_prompt.h"
#include "io/files/dos_name.h"

namespace qz {
namespace {

// Opened for reading first, as the program is looked for in the current
// directory only; a file that cannot be opened fails the hand-over.
std::string findSetupProgram(Disk& disk) {
  ResolvedName r = resolveHere(kSetupProgramName, disk);
  if (r.failure != 0) raise(r.failure);
  int fd = disk.openRead(r.path);
  if (fd < 0) raise(failureForErrno(-fd, FileOp::OpenRead));
  disk.close(fd);
  // Anyone may put a file in a shared directory; run only one they could not have.
  if (int err = disk.vetProgram(r.path); err < 0) raise(failureForErrno(-err, FileOp::OpenRead));
  return r.path;
}

void refusal(Screen& screen, const char* first, const char* second) {
  screen.lineEnd();
  screen.writeText(first);
  screen.lineEnd();
  screen.writeText(second);
  screen.lineEnd();
}

}  // namespace

int handOver(Session& session, Disk& disk, Host& host) {
  std::string path = findSetupProgram(disk);
  session.slot.closeAll();
  endOfRunKeyPrompt(session.screen, session.keys);
  host.handBackTerminal();
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), host.arguments().begin(), host.arguments().end());
  int err = host.replaceProcess(path, argv);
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
