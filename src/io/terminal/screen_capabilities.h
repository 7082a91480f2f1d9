// The screen strings of a description this program reads: one list, which the
// terminfo reader reads and the capabilities are built from (the keys' are in
// key_capabilities.h).
#pragma once

namespace qz::terminfo {

/// The strings the screen needs.
inline constexpr const char* kScreenNames[] = {
    "clear", "ed",    "cup",   "civis", "cnorm", "bel",  "Ss",   "Se",
    "acsc",  "smacs", "rmacs", "enacs", "smkx",  "rmkx", "sgr0",
};
/// The motions and edits within a row that cost fewer bytes than placing the cursor.
inline constexpr const char* kRowEdits[] = {"cr", "cub1", "cuf1", "cub", "cuf", "hpa",
                                            "el", "el1",  "dch1", "dch", "ich"};

}  // namespace qz::terminfo
