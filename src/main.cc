// quillzap: builds a command file for the terminal program at a menu.
#include <cstdio>
#include <string>

#include "control/posix_host.h"
#include "control/program.h"
#include "io/clock.h"
#include "io/console.h"
#include "io/disk.h"
#include "io/exits.h"
#include "io/file_slot.h"
#include "io/signals.h"
#include "io/standard_streams.h"
#include "io/terminal_posix.h"

int main(int argc, char** argv) {
  using namespace qz;
  ensureStandardStreams();
  if (std::string why = terminalRefusal("quillzap"); !why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  signals::install();
  auto terminal = openPosixTerminal();
  Console console(*terminal);
  FileSlot slot(posixDisk());
  PosixHost host(console, argc, argv);
  Session session{console.screen(), console, slot, systemClock(), {}};
  int status = 0;
  try {
    status = runProgram(session, posixDisk(), host);
  } catch (const InputEnded&) {
    status = 1;
  } catch (const Terminated& t) {
    slot.closeQuietly();
    console.shutdown();
    signals::dieBy(t.signo);
  }
  slot.closeQuietly();
  console.shutdown();
  return status;
}
