// How a run ends, as the program's entry needs it once the terminal is restored.
#pragma once

#include <string>

namespace qz {

struct RunOutcome {
  int status = 0;
  /// A line in plain words for standard error once the terminal is restored
  /// (after a fatal report, say); empty when there is nothing to add.
  std::string afterword = {};
  /// The run ended at a break: a status 0 that left the files where the break
  /// came, and no less a success when the final screen is refused.
  bool broken = false;
};

}  // namespace qz
