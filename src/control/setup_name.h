// The setup program's name in the current directory: what the hand-over looks
// for there, and what the line after a failed hand-over asks the user to put
// there.
#pragma once

namespace qz {

inline constexpr const char* kSetupProgramName = "QZSETUP.EXE";

}  // namespace qz
