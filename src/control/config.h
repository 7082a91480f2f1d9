// QUILLZAP.CFG: the five fixed settings.
#pragma once

#include "script/script_state.h"
#include "io/file_slot.h"

namespace qz {

inline constexpr const char* kConfigFileName = "QUILLZAP.CFG";

/// Opens the configuration on the slot, reads its five items into state and closes it.
void readConfiguration(FileSlot& slot, ScriptState& state);

}  // namespace qz
