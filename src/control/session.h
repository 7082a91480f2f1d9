// What every step of a run works with.
#pragma once

#include "io/clock.h"
#include "io/console/key_source.h"
#include "io/console/screen.h"
#include "io/files/file_slot.h"
#include "script/line_shapes.h"
#include "script/script_state.h"

namespace qz {

struct Session {
  Screen& screen;
  KeySource& keys;
  FileSlot& slot;
  Clock& clock;
  ScriptState state = {};
  /// The block being built, one buffer for the run: a download block costs no allocation.
  script::Lines lines = {};
};

}  // namespace qz
