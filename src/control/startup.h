// From a cleared screen to the menu: the download directory, the configuration,
// the default output file.
#pragma once

#include "control/error_trap.h"
#include "control/session.h"

namespace qz {

inline constexpr const char* kDefaultOutputName = "QZ.xxx";

void startUp(Session& session, ErrorTrap& trap);

}  // namespace qz
