// The road out of a failure: the setup program takes this program's place.
#pragma once

#include "control/host.h"
#include "control/run_outcome.h"
#include "control/session.h"
#include "io/failure.h"
#include "io/files/disk.h"

namespace qz {

inline constexpr const char* kModuleName = "QUILLZAP";

/// Starts the setup program after the key prompt, to mend the failure
/// trappedNumber; returns the exit status and the line saying why when the
/// system refuses to start it. A failure on the way ends the run with the fatal
/// report.
RunOutcome handOver(Session& session, Disk& disk, Host& host, int trappedNumber);

/// "File not found in ... at address 1A2B:0042", the files closed, the key
/// prompt; returns kExitFatalReport (a scripted caller must see that the run
/// ended unfinished) and afterword, the line for standard error,
/// which an end of input or a signal at the key prompt carries as well.
RunOutcome fatalReport(Session& session, int number, const std::string& location, std::string afterword);

}  // namespace qz
