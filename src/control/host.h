// What a run needs from the process around it: its arguments, giving the
// terminal back, and replacing itself with another program.
#pragma once

#include <string>
#include <vector>

namespace qz {

class Host {
 public:
  virtual ~Host() = default;
  /// The command-line tail this program was given.
  virtual const std::vector<std::string>& arguments() const = 0;
  /// Terminal modes and cursor as they were; the screen stays as it is.
  virtual void handBackTerminal() = 0;
  /// Runs the program open on fd in place of this process, with argv (its name
  /// first) and this environment; returns -errno of a refusal.
  virtual int replaceProcess(int fd, const std::vector<std::string>& argv) = 0;
  /// The setup program that belongs to this program, to name in advice: the
  /// one beside it, else the installed one; "" when neither is there.
  virtual std::string ownSetupProgram() const = 0;
};

}  // namespace qz
