#include "control/config.h"

namespace qz {

void readConfiguration(FileSlot& slot, ScriptState& state) {
  slot.openForReading(kConfigFileName);
  // Anything after the fifth item is never read.
  for (std::string* field :
       {&state.userId, &state.password, &state.dialTarget, &state.closingCommand, &state.returnDirectory}) {
    *field = slot.readItem();
  }
  slot.closeAll();
}

}  // namespace qz
