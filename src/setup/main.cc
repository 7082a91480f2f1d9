// qzsetup: writes the configuration file that quillzap reads.
#include "io/console.h"
#include "io/disk.h"
#include "io/exits.h"
#include "io/signals.h"
#include "io/terminal_posix.h"
#include "setup/setup_program.h"

int main() {  // the command-line tail quillzap passes on is not used
  using namespace qz;
  signals::install();
  auto terminal = openPosixTerminal();
  Console console(*terminal);
  int status = 1;
  try {
    status = setup::runSetup(console.screen(), console, posixDisk());
  } catch (const InputEnded&) {
    status = 1;
  } catch (const Terminated& t) {
    console.shutdown();
    signals::dieBy(t.signo);
  }
  console.shutdown();
  return status;
}
