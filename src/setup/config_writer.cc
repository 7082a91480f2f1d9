/*
 * Turns five values into CR LF lines and puts them in place as one whole file. encodeItem picks
 * the bare form, the quoted form or a refusal for each value, and writeConfigFile touches the disk
 * only once all five have a line. The first failure ends the work with its reason.
 */
#include "setup/config_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qz::setup {
namespace {

// Why a bare item would not read back as the value, or "" when it would.
std::string needsQuotes(std::string_view v) {
  if (v.empty()) return {};
  if (v.find(',') != std::string_view::npos) return "a comma (,)";
  if (v.find('\r') != std::string_view::npos || v.find('\n') != std::string_view::npos) return "a line break";
  if (v.front() == ' ') return "a blank at the start";
  if (v.front() == '\t') return "a tab at the start";
  if (v.back() == ' ') return "a blank at the end";
  return {};
}

std::string errnoText(int err) { return std::strerror(err); }

}  // namespace

const std::array<const char*, 5> kItemLabels = {"User ID", "Password", "Dial target", "Closing command",
                                                "Return directory"};

EncodedItem encodeItem(std::string_view value) {
  if (value.find('\0') != std::string_view::npos) return {std::nullopt, "a NUL byte (0x00)"};
  if (value.find('\x1A') != std::string_view::npos) return {std::nullopt, "Ctrl-Z (0x1A), which ends the file"};
  // A leading quote makes the reader take a quoted item, and a quoted item ends at
  // the next quote, so neither form carries it.
  if (!value.empty() && value.front() == '"') return {std::nullopt, "a double quote (\") at the start"};
  std::string reason = needsQuotes(value);
  if (reason.empty()) return {std::string(value), {}};
  // Text that needs quotes cannot hold one itself: a,"b is refused, while a"b needs none and goes
  // out bare.
  if (value.find('"') != std::string_view::npos) {
    std::string why = "a double quote (\") together with ";
    why += reason;
    return {std::nullopt, why};
  }
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted += '"';
  quoted += value;
  quoted += '"';
  return {quoted, {}};
}

std::string writeConfigFile(const std::string& path, const ConfigItems& items) {
  std::string bytes;
  for (const auto& item : items) {
    EncodedItem e = encodeItem(item);
    if (!e.line) return "a value holds " + e.refusal;
    bytes += *e.line + "\r\n";
  }
  // Without a slash, npos + 1 wraps to 0, so dir is empty and the temporary file lands in the
  // working directory. Sharing the target's directory keeps the rename within one file system.
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  std::string temp = dir + ".QUILLZAP.CFG.XXXXXX";
  int fd = mkstemp(temp.data());  // created 0600
  if (fd < 0) return errnoText(errno);
  // The error is passed in by value because close and unlink may overwrite errno.
  auto giveUp = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return errnoText(err);
  };
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a full disk; otherwise the loop would never end.
    if (n <= 0) return giveUp(n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return giveUp(errno);
  // The descriptor must not be closed a second time after a failed close, so giveUp is not used
  // from here on.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return errnoText(err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return errnoText(err);
  }
  return {};
}

}  // namespace qz::setup
