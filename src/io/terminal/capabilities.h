// What a terminal can show, built from its description and its quirks by
// pure functions.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/terminal/glyphs.h"
#include "io/terminal/quirks.h"
#include "io/terminal/term_caps.h"
#include "io/terminal/terminfo.h"

namespace qz {

/// Why a terminal of type term, described as d (nothing: not installed), cannot
/// show the screen, as one line for standard error; "" when it can. A printer
/// (hc) or a type that cannot move the cursor is refused; a type that is not
/// described, or described only as generic (gn, such as unknown), gets xterm's
/// forms, which most terminals take.
std::string refusalOf(const std::optional<terminfo::Description>& d, std::string_view term, std::string_view program);

/// d when it says what this terminal is; null when there is none, or only a
/// generic one (gn, such as unknown), which says nothing of it.
const terminfo::Description* specificDescription(const std::optional<terminfo::Description>& d);

/// A described terminal's own strings, and nothing of xterm's that it lacks
/// (they would be noise to it), but for the cursor movement every terminal
/// needs. term is the type's name and via what stands between: their quirks
/// (quirks.h) say how the cursor is shaped where the description does not;
/// family, what the terminal is, gives the cursor back as its user had it.
TermCaps capabilitiesOf(const terminfo::Description& description, std::string_view term, Multiplexer via,
                        std::shared_ptr<const GlyphTable> glyphs, Family family = Family::Other);

}  // namespace qz
