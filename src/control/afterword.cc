#include "control/afterword.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "control/config.h"
#include "control/printable_path.h"
#include "control/program_names.h"
#include "io/failure.h"

namespace qz {
namespace {

std::string messageOf(int number) { return std::string(failureText(number)); }

// A line of this program's own: its name first.
std::string ownLine(std::string_view text) { return std::string(kProgramName) + ": " + std::string(text); }

// The run's own failure first: it is what the setup program was to mend.
std::string opening(int trappedNumber) { return ownLine(messageOf(trappedNumber) + "; "); }

// Installing the setup program, for a run that found none to name.
std::string installSetup() {
  return std::string("install ") + kSetupCommand + ", which comes with " + kProgramName +
         ", and run it here to write " + kConfigFileName;
}

// A path as one shell word, to be pasted; nothing for one with control bytes,
// which would reach the terminal as they are.
std::string shellWord(const std::string& path) {
  if (printablePath(path) != path) return {};
  bool plain = true;
  for (char c : path) {
    auto b = static_cast<unsigned char>(c);
    plain = plain && (std::isalnum(b) != 0 || std::strchr("/._+-,=@%", c) != nullptr);
  }
  if (plain) return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The setup program named is one that is there: beside this program or installed.
std::string theWayOut(const std::string& setupProgram) {
  std::string setup = shellWord(setupProgram);
  if (setup.empty()) {
    return installSetup() + ", or link it here as " + kSetupProgramName;
  }
  return "run " + setup + " here to write " + kConfigFileName + ", or link it: ln -s " + setup + " " +
         kSetupProgramName;
}

// Where something already stands in the setup program's place, a link made
// there would fail (or land inside a directory): only the run itself is offered.
std::string runItHere(const std::string& setupProgram) {
  std::string setup = shellWord(setupProgram);
  if (setup.empty()) return installSetup();
  return "run " + setup + " here to write " + kConfigFileName;
}

}  // namespace

std::string afterFatalReport(int trappedNumber, int handOverNumber, const std::string& setupProgram, int openErr) {
  if (trappedNumber == 0) {
    return ownLine(messageOf(handOverNumber) + " before " + kConfigFileName + " was read; nothing was written");
  }
  std::string setup = std::string("the setup program ") + kSetupProgramName;
  switch (handOverNumber) {
    case kFileNotFound:
    case kPathNotFound:
      return opening(trappedNumber) + setup + ", which writes " + kConfigFileName +
             ", is not in the current directory: " + theWayOut(setupProgram);
    case kPathFileAccessError:
      if (openErr == EISDIR) {
        return opening(trappedNumber) + setup +
               " is a directory here, which cannot be run: rename or remove that directory, and then " +
               theWayOut(setupProgram);
      }
      return opening(trappedNumber) + setup +
             " was not run: it is no regular file, or another user can change it or the directory, or it has a "
             "second name (a hard link): " +
             theWayOut(setupProgram);
    case kTooManyFiles:
      return opening(trappedNumber) + setup +
             " is there, but no file handle was free to open it (Too many files): quillzap was started with too "
             "many files open, or the system has all open that it may; close some, or raise the limit (ulimit -n), "
             "and run quillzap again";
    default:
      return opening(trappedNumber) + setup + " is there, but could not be opened (" + messageOf(handOverNumber) +
             "): once it can be read, run quillzap again; or " + runItHere(setupProgram);
  }
}

std::string afterSharedDirectory(int trappedNumber, const std::string& dir, bool open) {
  // Running qzsetup here would not help: the way out is another directory.
  return opening(trappedNumber) + "the current directory " + printablePath(dir) +
         " is one that other users may write, so the setup program " + kSetupProgramName + " is not run there" +
         (open ? std::string(", nor ") + kConfigFileName + " read" : std::string()) +
         ": run quillzap in a directory of your own, and qzsetup there to write its " + kConfigFileName;
}

std::string afterFailedWriteOut(int trappedNumber, int number, const std::string& writing) {
  std::string what = writing.empty() ? std::string("the files") : printablePath(writing);
  return opening(trappedNumber) + "then " + what + " could not be written out (" + messageOf(number) +
         "), so the setup program " + kSetupProgramName + " was not started; what reached the disk is kept";
}

std::string afterInternalFailure(std::string_view what) {
  return ownLine("an internal failure ended the run (" + std::string(what) +
                 "); the lines written before it are in the command file");
}

std::string afterRefusedStart(int trappedNumber, int err, const std::string& setupProgram) {
  // Unlike the other numbers here, err is an errno value, hence strerror and not messageOf.
  std::string line = opening(trappedNumber) + "the system would not start the setup program " + kSetupProgramName +
                     " (" + std::strerror(err) + ")";
  // Only errors with a known remedy get advice; others end at the system's reason.
  switch (err) {
    case ENOEXEC: return line + ": it must be a program, or a script whose first line starts with #!";
    case EACCES:
      return line + ": make it executable (chmod u+x " + kSetupProgramName + "), or " + theWayOut(setupProgram);
    case E2BIG: return line + ": the environment and the command line are too large for it";
    default: return line;
  }
}

}  // namespace qz
