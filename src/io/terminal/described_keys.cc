/*
 * Builds the key table with the quirk forms ahead of the description's own strings.
 */
#include "io/terminal/described_keys.h"

#include "io/terminal/key_capabilities.h"

namespace qz {

KeyTable describedKeys(const terminfo::Description& description, std::string_view term, Multiplexer via) {
  KeyTable keys = quirksOf(term, via).keys;
  for (const auto& k : terminfo::kKeyCapabilities) {
    std::string_view sequence = description.get(k.name);
    // An empty or one-byte string fails here, so a bare ESC adds no key.
    if (sequence.size() >= 2 && sequence[0] == '\x1B') keys.emplace_back(sequence, k.key);
  }
  return keys;
}

}  // namespace qz
