// The value a prompted reply stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qz {

/// Leading blanks skipped; a quoted value keeps commas and blanks up to its closing
/// quote; an unquoted one loses trailing blanks and may hold no comma. nullopt when
/// the reply is invalid and must be typed again.
std::optional<std::string> replyValue(std::string_view reply);

}  // namespace qz
