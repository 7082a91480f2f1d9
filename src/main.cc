// quillzap: builds a command file for the terminal program at a menu.
#include "control/entry.h"
#include "control/posix_host.h"
#include "control/program.h"
#include "io/clock.h"
#include "io/files/disk.h"

int main(int argc, char** argv) {
  using namespace qz;
  FileSlot slot(posixDisk());
  return runInTerminal(
      "quillzap",
      [&](Console& console) {
        PosixHost host(console, argc, argv);
        Session session{.screen = console.screen(), .keys = console, .slot = slot, .clock = systemClock()};
        return runProgram(session, posixDisk(), host);
      },
      &slot, "the command file was written in full");
}
