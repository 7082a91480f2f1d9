// The line in plain words that follows a fatal report or a refused hand-over on
// standard error, once the terminal is restored: the screen keeps its fixed
// texts, and this line says what went wrong and what to do about it.
#pragma once

#include <string>
#include <string_view>

namespace qz {

/// What led to the fatal report: the hand-over failed with handOverNumber after
/// the trapped failure trappedNumber; or, when trappedNumber is 0, a failure
/// came before the trap was armed. setupProgram is the path of the setup
/// program to name in the way out ("" when none is installed); openErr, the
/// errno with which QZSETUP.EXE could not be opened (0 when not known).
std::string afterFatalReport(int trappedNumber, int handOverNumber, const std::string& setupProgram, int openErr = 0);

/// The setup program was not run because the current directory dir is one
/// other users may write; open: they may change what is in it (no sticky bit),
/// so QUILLZAP.CFG is not read there either.
std::string afterSharedDirectory(int trappedNumber, const std::string& dir, bool open);

/// The files could not be written out before the hand-over: writing (the
/// file open for writing, or "") failed with number after trappedNumber.
std::string afterFailedWriteOut(int trappedNumber, int number, const std::string& writing);

/// An internal failure (memory exhausted, say), described by what.
std::string afterInternalFailure(std::string_view what);

/// The system refused to start the setup program with errno err.
std::string afterRefusedStart(int trappedNumber, int err, const std::string& setupProgram);

}  // namespace qz
