// Run-time failures: a number with a fixed message, raised here and caught by the
// program's one error trap.
//
// How errors travel, layer by layer (said here and nowhere else):
// - At the system's edge (the disk seam, its POSIX side, the path walk and the
//   replace steps in io/files; the terminal backend; the host that replaces the
//   process) a call that can be refused answers with a value: a descriptor, a
//   count or 0, or -errno. An errno carried as data (an argument such as
//   failureForErrno's, a field such as Replaceable::err, ReadResult::readError
//   or InputEnded::err) is the positive errno, as errno itself is.
// - Above it (the file slot, the item reader, the names, the hand-over's look
//   for the setup program) a step that fails raises a Failure with its number
//   at the step's place; an errno becomes a number in one place,
//   failureForErrno. The name rules (normaliseName, resolveName, resolveHere)
//   return the number as their verdict (`failure`, 0 for none), which the step
//   that opens the file raises (pathHere) and qzsetup, which asks before its
//   questions, puts in words.
// - Failures are caught in one place, the trap in control/program.cc; one that
//   comes while the trap is handled ends in the fatal report, in
//   control/handover.cc. The other roads out (a break, the end of input, a
//   signal) are the exits of io/console/exits.h, never a Failure.
// - What a person reads is put in words where it is shown: the line on standard
//   error after a fatal report or a hand-over that failed (control/afterword.cc),
//   qzsetup's screen (setup/setup_program.cc, with the reasons control/config.cc
//   gives for a value it cannot store or a file it could not write), and the
//   line for a terminal that cannot show the screen (io/terminal).
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace qz {

/// Where a failing step stands in the source; filled in at the caller when used
/// as a default argument (Where where = Where::current()).
#if defined(__cpp_lib_source_location)
using Where = std::source_location;
#else
// clang before 15 cannot build libstdc++'s std::source_location; the same
// two answers from the builtins it has.
class Where {
 public:
  static constexpr Where current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) noexcept {
    Where w;
    w.file_ = file;
    w.line_ = line;
    return w;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  const char* file_ = "";
  unsigned line_ = 0;
};
#endif

/// A place in the program as a failure report gives it: "1A2B:0042".
std::string locationOf(Where where = Where::current());

class Failure : public std::exception {
 public:
  Failure(int number, Where where);

  int number() const { return number_; }
  /// Where the failing step stands, as two groups of four hex digits ("1A2B:0042").
  const std::string& location() const { return location_; }
  const char* what() const noexcept override;

 private:
  int number_;
  std::string location_;
};

/// The fixed message for a failure number; empty when the number has none.
std::string_view failureMessage(int number);
/// The message as every report shows it: "Unprintable error" for a number
/// that has none.
std::string_view failureText(int number);

/// Raises failure `number` at the caller's place.
[[noreturn]] void raise(int number, Where where = Where::current());

/// What a file operation was doing when the system refused it.
enum class FileOp { OpenRead, OpenWrite, Read, Write, Close };
/// The failure number that the system's error err (an errno) stands for.
int failureForErrno(int err, FileOp op);

// The numbers the program raises.
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;

}  // namespace qz
