#include "control/afterword.h"

#include <cerrno>
#include <cstring>

#include "control/handover.h"
#include "io/failure.h"
#include "version.h"

namespace qz {
namespace {

std::string messageOf(int number) {
  std::string_view m = failureMessage(number);
  return m.empty() ? "Unprintable error" : std::string(m);
}

// The run's own failure first: it is what the setup program was to mend.
std::string opening(int trappedNumber) { return std::string("quillzap: ") + messageOf(trappedNumber) + "; "; }

std::string theWayOut() {
  return std::string("run qzsetup here to write QUILLZAP.CFG, or link it: ln -s ") + QZ_SETUP_INSTALLED + " " +
         kSetupProgramName;
}

}  // namespace

std::string afterFatalReport(int trappedNumber, int handOverNumber) {
  if (trappedNumber == 0) {
    return "quillzap: " + messageOf(handOverNumber) + " before QUILLZAP.CFG was read; nothing was written";
  }
  std::string setup = std::string("the setup program ") + kSetupProgramName;
  switch (handOverNumber) {
    case kFileNotFound:
    case kPathNotFound:
      return opening(trappedNumber) + setup +
             ", which writes QUILLZAP.CFG, is not in the current directory: " + theWayOut();
    case kPathFileAccessError:
      return opening(trappedNumber) + setup +
             " was not run: it is no regular file, or another user can change it or the directory, or it has a "
             "second name (a hard link): " +
             theWayOut();
    default:
      return opening(trappedNumber) + setup + " could not be opened (" + messageOf(handOverNumber) +
             "): " + theWayOut();
  }
}

std::string afterFailedWriteOut(int trappedNumber, int number, const std::string& writing) {
  std::string what = writing.empty() ? std::string("the files") : writing;
  return opening(trappedNumber) + "then " + what + " could not be written out (" + messageOf(number) +
         "), so the setup program " + kSetupProgramName + " was not started; what reached the disk is kept";
}

std::string afterInternalFailure(std::string_view what) {
  return "quillzap: an internal failure ended the run (" + std::string(what) +
         "); the lines written before it are in the command file";
}

std::string afterRefusedStart(int trappedNumber, int err) {
  std::string line = opening(trappedNumber) + "the system would not start the setup program " + kSetupProgramName +
                     " (" + std::strerror(err) + ")";
  switch (err) {
    case ENOEXEC: return line + ": it must be a program, or a script whose first line starts with #!";
    case EACCES: return line + ": make it executable (chmod u+x " + kSetupProgramName + "), or " + theWayOut();
    case E2BIG: return line + ": the environment and the command line are too large for it";
    default: return line;
  }
}

}  // namespace qz
