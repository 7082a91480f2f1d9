#include "control/posix_host.h"

#include <unistd.h>

#include <cerrno>

#include "io/signals.h"

extern char** environ;

namespace qz {

PosixHost::PosixHost(Console& console, int argc, char** argv) : console_(console), args_(argv + 1, argv + argc) {}

void PosixHost::handBackTerminal() { console_.shutdown(); }

int PosixHost::replaceProcess(const std::string& path, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  signals::resetForExec();  // the setup program must not inherit our ignored signals
  ::execve(path.c_str(), args.data(), environ);
  int err = errno;
  signals::install();
  return err;
}

}  // namespace qz
