#include <gtest/gtest.h>

#include "io/console/key_decoder.h"
#include "io/keys.h"
#include "io/terminal/described_keys.h"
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
    for (const auto& [sequence, meaning] : keys) described.addSequence(sequence, meaning);
    for (const auto& [sequence, meaning] : keys) {
      for (KeyDecoder* d : {&builtIn, &described}) {
        for (char c : sequence) d->feed(static_cast<std::uint8_t>(c));
        d->flush();
        auto key = d->next();
        ASSERT_TRUE(key.has_value()) << term;
        EXPECT_EQ(*key, meaning) << term << " " << sequence.substr(1) << " gave " << codesOf(*key)
                                 << (d == &builtIn ? " (built-in forms)" : "");
        EXPECT_FALSE(d->hasKey()) << term << " " << sequence.substr(1);
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 50u) << "too few terminal descriptions found to check";
}

// Descriptions whose End, Shift+Home and Ins differ from xterm's (and from every
// form the decoder knows by itself): only the string read from the description
// makes them the right key. The table holds what the installed descriptions say.
TEST(TerminfoKeys, KeysThatDifferFromXtermDecodeFromTheirDescription) {
  struct Case {
    const char* term;
    const char* capability;
    const char* bytes;
    std::uint8_t scan;
  } cases[] = {
      {"aixterm", "kend", "\x1B[146q", kEnd},     {"sun", "kend", "\x1B[220z", kEnd},
      {"mach", "kend", "\x1B[Y", kEnd},           {"interix", "kend", "\x1B[U", kEnd},
      {"qansi", "kHOM", "\x1B[h", kHome},         {"wy120", "kHOM", "\x1B{", kHome},
      {"ncr160vt200pp", "kend", "\x1B[1~", kEnd}, {"iris-ansi", "kHOM", "\x1B[143q", kHome},
      {"aixterm", "kich1", "\x1B[139q", kIns},    {"sun", "kich1", "\x1B[247z", kIns},
  };
  size_t checked = 0;
  for (const auto& c : cases) {
    auto description = terminfo::describe(c.term);
    if (!description) continue;  // not installed here
    ASSERT_EQ(description->get(c.capability), c.bytes) << c.term << " " << c.capability << " is not what it was";
    KeyDecoder builtIn;
    builtIn.feedAll(c.bytes);
    builtIn.flush();
    auto plain = builtIn.next();
    ASSERT_TRUE(plain.has_value());
    EXPECT_NE(*plain, Key::extended(c.scan)) << c.term << " " << c.capability << ": the decoder knows it anyway";
    KeyDecoder described;
    for (const auto& [sequence, scan] : describedKeys(*description, c.term)) described.addSequence(sequence, scan);
    described.feedAll(c.bytes);
    described.flush();
    auto key = described.next();
    ASSERT_TRUE(key.has_value()) << c.term;
    EXPECT_EQ(*key, Key::extended(c.scan)) << c.term << " " << c.capability << " gave " << codesOf(*key);
    EXPECT_FALSE(described.hasKey()) << c.term << " " << c.capability << ": one key, nothing after it";
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "none of these descriptions is installed (Debian's ncurses-term has them)";
}

}  // namespace
}  // namespace qz
