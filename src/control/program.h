// The program's entry: start-up and the menu, with every road out of them.
#pragma once

#include "control/host.h"
#include "control/run_outcome.h"
#include "control/session.h"
#include "io/files/disk.h"

namespace qz {

/// Runs a whole session and returns the exit status with the line for standard
/// error. A break, a failure, a fatal report and the normal end are handled
/// here; InputEnded and Terminated go up to the caller, which closes the files
/// and hands the terminal back.
RunOutcome runProgram(Session& session, Disk& disk, Host& host);

}  // namespace qz
