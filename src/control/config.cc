#include "control/config.h"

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
  slot.close();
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
  if (int r = disk.replaceFile(path, bytes); r < 0) return std::strerror(-r);
  return {};
}

}  // namespace qz
