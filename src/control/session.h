// What every step of a run works with.
#pragma once

#include "script/script_state.h"
#include "io/clock.h"
#include "io/file_slot.h"
#include "io/key_source.h"
#include "io/screen.h"

namespace qz {

struct Session {
  Screen& screen;
  KeySource& keys;
  FileSlot& slot;
  Clock& clock;
  ScriptState state;
};

}  // namespace qz
