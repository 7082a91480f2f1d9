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
  /// Runs path in place of this process with argv and this environment; returns
  /// the errno of a refusal.
  virtual int replaceProcess(const std::string& path, const std::vector<std::string>& argv) = 0;
};

}  // namespace qz
