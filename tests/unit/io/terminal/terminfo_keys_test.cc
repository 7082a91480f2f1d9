#include <gtest/gtest.h>

#include "io/console/described_keys.h"
#include "io/console/key_decoder.h"
#include "io/terminal/terminfo.h"

namespace qz {
namespace {

// Whatever TERM says, the keys its description names decode to the right key,
// from the built-in forms alone and with the description's own sequences added.
TEST(TerminfoKeys, EveryDescribedKeyDecodesForCommonTerminals) {
  size_t checked = 0;
  for (const char* term : {"xterm", "xterm-256color", "screen", "tmux-256color", "linux", "vt220", "rxvt"}) {
    auto description = terminfo::describe(term);
    if (!description) continue;  // not installed here
    auto keys = describedKeys(*description);
    KeyDecoder builtIn;
    KeyDecoder described;
    for (const auto& [sequence, scan] : keys) described.addSequence(sequence, scan);
    for (const auto& [sequence, scan] : keys) {
      for (KeyDecoder* d : {&builtIn, &described}) {
        for (char c : sequence) d->feed(static_cast<std::uint8_t>(c));
        d->flush();
        auto key = d->next();
        ASSERT_TRUE(key.has_value()) << term;
        EXPECT_EQ(*key, Key::extended(scan)) << term << " " << sequence.substr(1) << " gave " << describe(*key)
                                             << (d == &builtIn ? " (built-in forms)" : "");
        EXPECT_FALSE(d->hasKey()) << term << " " << sequence.substr(1);
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 50u) << "too few terminal descriptions found to check";
}

}  // namespace
}  // namespace qz
