// QUILLZAP.CFG: the five fixed settings, read by the item rule and written so
// that reading gives back exactly the values that were typed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "io/files/disk.h"
#include "io/files/file_slot.h"
#include "script/script_state.h"

namespace qz {

inline constexpr const char* kConfigFileName = "QUILLZAP.CFG";

/// The configuration's five items, in file order.
using ConfigItems = std::array<std::string, 5>;

/// Labels of the five items for prompts and messages.
extern const std::array<const char*, 5> kItemLabels;

/// Opens the configuration on the slot, reads its five items into state and closes it.
void readConfiguration(FileSlot& slot, ScriptState& state);

/// How one value is written: its line without CR LF, or why it cannot be.
struct EncodedItem {
  std::optional<std::string> line;
  std::string refusal;  ///< names the character(s) when line is empty
};

/// Bare when reading it back gives the value unchanged, between double quotes
/// otherwise; refused when neither form carries it.
EncodedItem encodeItem(std::string_view value);

/// Replaces the file at path with the five items, in one step (Disk::replaceFile).
/// Returns an empty string, or the reason it failed, in which case the old file
/// is untouched.
std::string writeConfiguration(Disk& disk, const std::string& path, const ConfigItems& items);

}  // namespace qz
