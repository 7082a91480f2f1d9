// How a run ends, as the program's entry needs it once the terminal is restored.
#pragma once

#include <string>

#include "io/exit_status.h"

namespace qz {

struct RunOutcome {
  int status = kExitDone;  ///< one of io/exit_status.h's, or the setup program's own
  /// A line in plain words for standard error once the terminal is restored
  /// (after a fatal report, say); empty when there is nothing to add.
  std::string afterword = {};
  /// The run ended at a break: a status 0 that left the files where the break
  /// came, and no less a success when the final screen is refused.
  bool broken = false;
};

}  // namespace qz
