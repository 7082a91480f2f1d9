// quillzap: builds a command file for the terminal program at a menu.
#include "control/entry.h"
#include "control/posix_host.h"
#include "control/program.h"
#include "control/program_names.h"
#include "io/clock.h"
#include "io/files/disk.h"

namespace {

// A whole session, with the host that can hand the run over to the setup program.
class Quillzap final : public qz::TerminalBody {
 public:
  Quillzap(qz::FileSlot& slot, int argc, char** argv) : slot_(slot), argc_(argc), argv_(argv) {}

  qz::RunOutcome run(qz::Console& console) override {
    using namespace qz;
    PosixHost host(console, argc_, argv_);
    Session session{.screen = console.screen(), .keys = console, .slot = slot_, .clock = systemClock()};
    return runProgram(session, posixDisk(), host);
  }

 private:
  qz::FileSlot& slot_;
  int argc_;
  char** argv_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace qz;
  FileSlot slot(posixDisk());
  Quillzap quillzap(slot, argc, argv);
  return runInTerminal(kProgramName, quillzap, &slot, "the command file was written in full");
}
