// Run-time failures: a number with a fixed message, raised here and caught by the
// program's one error trap.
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
