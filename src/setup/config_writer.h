// Writes QUILLZAP.CFG so that the main program's item reading gives back
// exactly the values that were typed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qz::setup {

/// How one value is written: its line without CR LF, or why it cannot be.
struct EncodedItem {
  std::optional<std::string> line;
  std::string refusal;  ///< names the character(s) when line is empty
};

/// Bare when reading it back gives the value unchanged, between double quotes
/// otherwise; refused when neither form carries it.
EncodedItem encodeItem(std::string_view value);

/// The configuration's five items, in file order.
using ConfigItems = std::array<std::string, 5>;

/// Labels of the five items for prompts and messages.
extern const std::array<const char*, 5> kItemLabels;

/// Replaces the file at path with the five items: written to a new file beside
/// it (mode 0600), flushed to disk, then renamed over it. Returns an empty string,
/// or the reason it failed, in which case the old file is untouched.
std::string writeConfigFile(const std::string& path, const ConfigItems& items);

}  // namespace qz::setup
