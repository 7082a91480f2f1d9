// The real process around a run.
#pragma once

#include "control/host.h"
#include "io/console/console.h"

namespace qz {

class PosixHost final : public Host {
 public:
  PosixHost(Console& console, int argc, char** argv);
  const std::vector<std::string>& arguments() const override { return args_; }
  void handBackTerminal() override;
  // Returns only when the exec was refused, with this program's signal handling installed again.
  int replaceProcess(int fd, const std::vector<std::string>& argv) override;
  std::string ownSetupProgram() const override;

 private:
  // Not owned; must outlive this host.
  Console& console_;
  // argv from its second entry on.
  std::vector<std::string> args_;
};

}  // namespace qz
