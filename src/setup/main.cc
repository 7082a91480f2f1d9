// qzsetup: writes the configuration file that quillzap reads.
#include <cstdio>
#include <cstring>

#include "io/console.h"
#include "io/disk.h"
#include "io/exits.h"
#include "io/signals.h"
#include "io/standard_streams.h"
#include "io/terminal_posix.h"
#include "setup/setup_program.h"
#include "version.h"

namespace {

constexpr const char* kUsage =
    "Usage: qzsetup [--help | --version]\n"
    "Asks for the five settings quillzap reads (user ID, password, dial target,\n"
    "closing command, return directory) and writes QUILLZAP.CFG in the current\n"
    "directory. Enter keeps a current value; \"\" empties it. Other words on the\n"
    "command line are ignored: quillzap passes its own on when it hands over.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace qz;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("qzsetup (quillzap) " QZ_VERSION);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  ensureStandardStreams();
  if (std::string why = terminalRefusal("qzsetup"); !why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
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
