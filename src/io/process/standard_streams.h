// Standard input, output and error as the program expects to find them.
#pragma once

#include <string_view>

namespace qz {

/// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no
/// file the program opens later takes a standard stream's number. Call first.
void ensureStandardStreams();

}  // namespace qz

namespace qz {

/// Writes one line on standard error. A terminal there that reads nothing
/// holds it back only until a terminating signal comes, and half a second
/// after that at most.
void writeErrorLine(std::string_view line);

}  // namespace qz
