#include "io/terminal/escape_delay.h"

#include <cstdlib>

namespace qz {

std::optional<int> escapeDelayFrom(const char* value) {
  if (value == nullptr || *value == '\0') return std::nullopt;
  char* end = nullptr;
  long ms = std::strtol(value, &end, 10);
  // Zero would make every Esc lone; past ten seconds a typo freezes the keys.
  if (*end != '\0' || ms < 1 || ms > 10000) return std::nullopt;
  return static_cast<int>(ms);
}

}  // namespace qz
