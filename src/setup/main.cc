// qzsetup: writes the configuration file that quillzap reads.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "control/entry.h"
#include "io/exit_status.h"
#include "io/files/disk.h"
#include "setup/setup_program.h"
#include "version.h"

namespace {

constexpr const char* kUsage =
    "Usage: qzsetup [--help | --version]\n"
    "Asks for the five settings quillzap reads (user ID, password, dial target,\n"
    "closing command, return directory) and writes QUILLZAP.CFG in the current\n"
    "directory. Type each value as it is, with no quotes: commas and blanks are\n"
    "kept (a user ID such as 76543,210, a closing command such as CD \\). Enter\n"
    "keeps a current value; \"\" empties it. Other words on the command line are\n"
    "ignored: quillzap passes its own on when it hands over.\n";

// The questions and the write of the configuration.
class Setup final : public qz::TerminalBody {
 public:
  // The console serves twice, through its screen for output and as the key source itself; the
  // status runSetup returns becomes the outcome's.
  qz::RunOutcome run(qz::Console& console) override {
    return {.status = qz::setup::runSetup(console.screen(), console, qz::posixDisk())};
  }
};

// The text went out whole (0), or standard error says what was lost, and why (1).
int written(const char* what) {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return qz::kExitDone;
  int err = errno;
  std::fprintf(stderr, "qzsetup: the %s could not be written to standard output (%s)\n", what,
               err != 0 ? std::strerror(err) : "write error");
  return qz::kExitCutShort;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qz;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return written("help");
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("qzsetup (quillzap) " QZ_VERSION);
    return written("version");
  }
  Setup body;
  return runInTerminal("qzsetup", body, nullptr, "QUILLZAP.CFG was written");
}
