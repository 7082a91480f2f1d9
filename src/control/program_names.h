// The two programs' names, as the lines for people spell them.
#pragma once

namespace qz {

/// This program, which begins its lines on standard error.
inline constexpr const char* kProgramName = "quillzap";
/// The setup program as it is installed, beside this program or among the system's.
inline constexpr const char* kSetupCommand = "qzsetup";
/// The setup program's name in the current directory: what the hand-over
/// looks for there, and what the line after a failed hand-over asks the user
/// to put there.
inline constexpr const char* kSetupProgramName = "QZSETUP.EXE";

}  // namespace qz
