// Standard input, output and error as the program expects to find them.
#pragma once

namespace qz {

/// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no
/// file the program opens later takes a standard stream's number. Call first.
void ensureStandardStreams();

}  // namespace qz
