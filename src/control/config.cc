#include "control/config.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qz {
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

// A name beside the file that no other run picks at the same time.
std::string temporaryBeside(const std::string& path, int attempt) {
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  return dir + ".QUILLZAP.CFG." + std::to_string(::getpid()) + "." + std::to_string(attempt);
}

}  // namespace

const std::array<const char*, 5> kItemLabels = {"User ID", "Password", "Dial target", "Closing command",
                                                "Return directory"};

void readConfiguration(FileSlot& slot, ScriptState& state) {
  slot.openForReading(kConfigFileName);
  // Anything after the fifth item is never read.
  for (std::string* field :
       {&state.userId, &state.password, &state.dialTarget, &state.closingCommand, &state.returnDirectory}) {
    *field = slot.readItem();
  }
  slot.closeAll();
}

EncodedItem encodeItem(std::string_view value) {
  if (value.find('\0') != std::string_view::npos) return {std::nullopt, "a NUL byte (0x00)"};
  if (value.find('\x1A') != std::string_view::npos) return {std::nullopt, "Ctrl-Z (0x1A), which ends the file"};
  // A leading quote makes the reader take a quoted item, and a quoted item ends at
  // the next quote, so neither form carries it.
  if (!value.empty() && value.front() == '"') return {std::nullopt, "a double quote (\") at the start"};
  std::string reason = needsQuotes(value);
  if (reason.empty()) return {std::string(value), {}};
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

std::string writeConfiguration(Disk& disk, const std::string& path, const ConfigItems& items) {
  std::string bytes;
  for (const auto& item : items) {
    EncodedItem e = encodeItem(item);
    if (!e.line) return "a value holds " + e.refusal;
    bytes += *e.line + "\r\n";
  }
  std::string temp;
  int fd = -EEXIST;
  for (int attempt = 0; fd == -EEXIST && attempt < 100; ++attempt) {
    temp = temporaryBeside(path, attempt);
    fd = disk.createNew(temp);
  }
  if (fd < 0) return std::strerror(-fd);
  auto giveUp = [&](int err) {
    disk.close(fd);
    disk.remove(temp);
    return std::string(std::strerror(err));
  };
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = disk.write(fd, bytes.data() + done, bytes.size() - done);
    if (n == -EINTR) continue;  // a signal cut it short: nothing was written
    if (n <= 0) return giveUp(n < 0 ? static_cast<int>(-n) : ENOSPC);
    done += static_cast<size_t>(n);
  }
  if (int r = disk.sync(fd); r < 0) return giveUp(-r);
  if (int r = disk.close(fd); r < 0) {
    disk.remove(temp);
    return std::strerror(-r);
  }
  if (int r = disk.rename(temp, path); r < 0) {
    disk.remove(temp);
    return std::strerror(-r);
  }
  return {};
}

}  // namespace qz
