#include "io/failure.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace qz {
namespace {

struct Entry {
  int number;
  std::string_view message;
};

constexpr Entry kMessages[] = {
    {kOutOfStringSpace, "Out of string space"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kDeviceIoError, "Device I/O error"},
    {kDiskFull, "Disk full"},
    {kInputPastEnd, "Input past end of file"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
};

// A source file's name folded to 16 bits: the segment half of a location.
std::uint16_t fileSegment(std::string_view file) {
  // The directory is dropped, so the segment does not depend on where the tree was built; files of
  // the same name share one.
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t h = 2166136261u;
  for (char c : file) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  // Folds the high half of the 32-bit FNV-1a hash into the low half.
  return static_cast<std::uint16_t>(h ^ (h >> 16));
}

}  // namespace

std::string locationOf(Where where) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", fileSegment(where.file_name()),
                static_cast<unsigned>(where.line() & 0xFFFF));
  return buf;
}

Failure::Failure(int number, Where where) : number_(number), location_(locationOf(where)) {}

const char* Failure::what() const noexcept { return failureText(number_).data(); }

std::string_view failureText(int number) {
  std::string_view m = failureMessage(number);
  return m.empty() ? "Unprintable error" : m;
}

std::string_view failureMessage(int number) {
  for (const auto& e : kMessages) {
    if (e.number == number) return e.message;
  }
  return {};
}

void raise(int number, Where where) { throw Failure(number, where); }

// Takes the positive errno. The operation matters for some: ENOENT is 53 when opening to read, but
// 76 otherwise, since an open that creates the file fails so when a directory is missing.
int failureForErrno(int err, FileOp op) {
  switch (err) {
    case ENOENT: return op == FileOp::OpenRead ? kFileNotFound : kPathNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case ELOOP:
    case ENXIO:
    case EISDIR: return kPathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EWOULDBLOCK: return kPermissionDenied;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case ENAMETOOLONG: return kBadFileName;
    case EIO: return op == FileOp::Read ? kDiskMediaError : kDeviceIoError;
    case ENOMEDIUM: return kDiskNotReady;
    case ENOSPC:
    // No room while opening to write gives 67; during the other operations it gives 61.
    case EDQUOT: return op == FileOp::OpenWrite ? kTooManyFiles : kDiskFull;
    case EFBIG: return kDiskFull;
    default: return op == FileOp::OpenRead ? kFileNotFound : kDeviceIoError;
  }
}

}  // namespace qz
