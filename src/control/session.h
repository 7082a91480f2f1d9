// What every step of a run works with.
#pragma once

#include "io/clock.h"
#include "io/file_slot.h"
#include "io/key_source.h"
#include "io/screen.h"
#include "script/script_state.h"

namespace qz {

struct Session {
  Screen& screen;
  KeySource& keys;
  FileSlot& slot;
  Clock& clock;
  ScriptState state;
};

}  // namespace qz
