// The two cursors of the editor: overwrite and insert.
#pragma once

namespace qz {

enum class CursorShape { Underline, HalfBlock };

}  // namespace qz
