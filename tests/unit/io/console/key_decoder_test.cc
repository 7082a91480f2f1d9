#include "io/console/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace qz {
namespace {

std::vector<Key> decode(const std::string& bytes, bool utf8 = true) {
  KeyDecoder d(utf8);
  for (char c : bytes) d.feed(static_cast<std::uint8_t>(c));
  d.flush();
  std::vector<Key> keys;
  while (auto k = d.next()) keys.push_back(*k);
  return keys;
}

Key ext(std::uint8_t s) { return Key::extended(s); }
Key byte(std::uint8_t b) { return Key::ordinary(b); }

struct SeqCase {
  const char* terminal;
  std::string bytes;
  Key key;
};

template <size_t N>
void expectEachIsOneKey(const SeqCase (&cases)[N]) {
  for (const auto& c : cases) {
    auto keys = decode(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << c.terminal << " " << c.bytes.substr(1);
    EXPECT_EQ(keys[0], c.key) << c.terminal << " " << c.bytes.substr(1) << " gave " << codesOf(keys[0]);
  }
}

TEST(KeyDecoder, SequencesOfCommonTerminals) {
  const SeqCase cases[] = {
      {"xterm", "\x1B[D", ext(kLeft)},
      {"xterm app", "\x1BOD", ext(kLeft)},
      {"xterm", "\x1B[C", ext(kRight)},
      {"xterm", "\x1B[A", ext(kUp)},
      {"xterm", "\x1B[B", ext(kDown)},
      {"xterm", "\x1B[H", ext(kHome)},
      {"xterm", "\x1B[F", ext(kEnd)},
      {"xterm app", "\x1BOH", ext(kHome)},
      {"vt220", "\x1B[1~", ext(kHome)},
      {"vt220", "\x1B[4~", ext(kEnd)},
      {"rxvt", "\x1B[7~", ext(kHome)},
      {"rxvt", "\x1B[8~", ext(kEnd)},
      {"vt220", "\x1B[2~", ext(kIns)},
      {"vt220", "\x1B[3~", ext(kDel)},
      {"vt220", "\x1B[5~", ext(kPgUp)},
      {"vt220", "\x1B[6~", ext(kPgDn)},
      {"xterm", "\x1BOP", ext(kF1)},
      {"xterm", "\x1BOS", ext(kF1 + 3)},
      {"vt220", "\x1B[11~", ext(kF1)},
      {"xterm", "\x1B[15~", ext(kF1 + 4)},
      {"xterm", "\x1B[21~", ext(kF1 + 9)},
      {"xterm", "\x1B[23~", ext(kF11)},
      {"xterm", "\x1B[24~", ext(kF12)},
      {"linux", "\x1B[[A", ext(kF1)},
      {"linux", "\x1B[[E", ext(kF1 + 4)},
      {"xterm", "\x1B[1;5D", ext(kCtrlLeft)},
      {"xterm", "\x1B[1;5C", ext(kCtrlRight)},
      {"xterm", "\x1B[1;5F", ext(kCtrlEnd)},
      {"xterm", "\x1B[4;5~", ext(kCtrlEnd)},
      {"rxvt", "\x1BOd", ext(kCtrlLeft)},
      {"rxvt", "\x1BOc", ext(kCtrlRight)},
      {"rxvt", "\x1B[8^", ext(kCtrlEnd)},
      {"old xterm", "\x1BO5D", ext(kCtrlLeft)},
      {"xterm shift", "\x1B[1;2D", ext(kLeft)},
      {"xterm alt", "\x1B[1;3D", ext(kUnknownKey)},
      {"meta",
       "\x1B"
       "a",
       ext(0x1E)},
      {"meta", "\x1BX", ext(0x2D)},
      {"unknown", "\x1B[99~", ext(kUnknownKey)},
      {"unknown", "\x1B[?1;2c", ext(kUnknownKey)},
      {"unknown", "\x1B,", ext(kUnknownKey)},
  };
  expectEachIsOneKey(cases);
}

// The keypad in application mode: Enter and / * - + are those keys on a PC,
// and a digit's code is that digit, whatever NumLock says.
TEST(KeyDecoder, TheKeypadInApplicationModeTypesItsCharacters) {
  const SeqCase cases[] = {
      {"xterm, tmux KPEnter", "\x1BOM", byte(kEnter)},
      {"KP/", "\x1BOo", byte('/')},
      {"KP*", "\x1BOj", byte('*')},
      {"KP-", "\x1BOm", byte('-')},
      {"KP+", "\x1BOk", byte('+')},
      {"KP.", "\x1BOn", byte('.')},
      {"KP0", "\x1BOp", byte('0')},
      {"KP1", "\x1BOq", byte('1')},
      {"KP5", "\x1BOu", byte('5')},
      {"KP9", "\x1BOy", byte('9')},
      {"KP, (no PC key)", "\x1BOl", ext(kUnknownKey)},
      // NumLock off: the navigation keys send the cursor keys' forms, as ever.
      {"xterm KP_Home", "\x1BOH", ext(kHome)},
      {"xterm KP_Up", "\x1BOA", ext(kUp)},
      {"xterm KP_Begin", "\x1BOE", ext(0x4C)},
      {"st KP_Home", "\x1B[1~", ext(kHome)},
      {"xterm KP_Delete", "\x1B[3~", ext(kDel)},
  };
  expectEachIsOneKey(cases);
  auto keys = decode("ab\x1BOMc");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[2], byte(kEnter)) << "Enter, with the text around it kept";
}

// A description's keypad strings count as its characters, but never take a
// string from a key the description names first.
TEST(KeyDecoder, DescribedKeypadKeysAndTheirPrecedence) {
  KeyDecoder d;
  d.addSequence(
      "\x1B"
      "7",
      Key::ordinary(kEnter));  // a Wyse keypad Enter
  d.addSequence("\x1B[1~", kHome);
  d.addSequence("\x1B[1~", Key::ordinary('7'));  // named again by the keypad: Home stays
  d.feedAll(
      "\x1B"
      "7\x1B[1~");
  EXPECT_EQ(d.next(), byte(kEnter));
  EXPECT_EQ(d.next(), ext(kHome));
  EXPECT_FALSE(d.hasKey());
}

TEST(KeyDecoder, UnknownSequenceIsConsumedWholeAndTextAfterItSurvives) {
  auto keys = decode("\x1B[200~ab");
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], ext(kUnknownKey));
  EXPECT_EQ(keys[1], byte('a'));
  EXPECT_EQ(keys[2], byte('b'));
}

// The longest sequence taken whole: ESC [, 31 parameter bytes and a final
// byte is one unknown key, with nothing of it typed after.
TEST(KeyDecoder, ASequenceOfThirtyOneParameterBytesIsOneKey) {
  for (const std::string& params :
       {std::string(31, '1'), std::string(30, '1') + ";", std::string(15, '1') + ";" + std::string(15, '2')}) {
    auto keys = decode("\x1B[" + params + "~ab");
    ASSERT_EQ(keys.size(), 3u) << params;
    EXPECT_EQ(keys[0], ext(kUnknownKey)) << params;
    EXPECT_EQ(keys[1], byte('a')) << params;
    EXPECT_EQ(keys[2], byte('b')) << params;
  }
}

TEST(KeyDecoder, ControlByteInsideSequenceEndsItAndIsReadAfresh) {
  auto keys = decode("\x1B[1\r");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], ext(kUnknownKey));
  EXPECT_EQ(keys[1], byte(kEnter));
}

TEST(KeyDecoder, SequencesFromTheTerminalDescriptionComeFirst) {
  KeyDecoder d;
  d.addSequence("\x1B[Z", kF12);  // a description may name any sequence
  for (char c : std::string("\x1B[Z")) d.feed(static_cast<std::uint8_t>(c));
  EXPECT_EQ(d.next(), ext(kF12));
}

TEST(KeyDecoder, FunctionKeysWithShiftCtrlOrAltHaveTheirOwnScanCodes) {
  const SeqCase cases[] = {
      {"modifier 1 is none", "\x1B[1;1P", ext(kF1)},      {"modifier 1 is none", "\x1B[15;1~", ext(kF1 + 4)},
      {"modifier 1 is none", "\x1B[21;1~", ext(kF1 + 9)}, {"modifier 1 is none", "\x1B[24;1~", ext(kF12)},
      {"xterm shift", "\x1B[1;2P", ext(kShiftF1)},        {"xterm shift", "\x1B[1;2S", ext(kShiftF1 + 3)},
      {"xterm shift", "\x1B[15;2~", ext(kShiftF1 + 4)},   {"xterm shift", "\x1B[24;2~", ext(kShiftF11 + 1)},
      {"xterm ctrl", "\x1B[1;5P", ext(kCtrlF1)},          {"xterm ctrl", "\x1B[21;5~", ext(kCtrlF1 + 9)},
      {"xterm ctrl-shift", "\x1B[23;6~", ext(kCtrlF11)},  {"xterm alt", "\x1B[1;3Q", ext(kAltF1 + 1)},
      {"xterm alt", "\x1B[24;3~", ext(kAltF11 + 1)},      {"old xterm", "\x1BO2P", ext(kShiftF1)},
      {"rxvt shift", "\x1B[11$", ext(kShiftF1)},          {"rxvt ctrl", "\x1B[11^", ext(kCtrlF1)},
      {"rxvt ctrl-shift", "\x1B[12@", ext(kCtrlF1 + 1)},  {"rxvt ctrl", "\x1B[8^", ext(kCtrlEnd)},
      {"xterm ctrl", "\x1B[1;5A", ext(kCtrlUp)},
  };
  expectEachIsOneKey(cases);
  for (const auto& c : cases) {
    EXPECT_TRUE(isFunctionKey(c.key.byte()) || c.key.byte() == kCtrlEnd || c.key.byte() == kCtrlUp) << c.terminal;
  }
}

TEST(KeyDecoder, ADescribedSequenceOfAnyShapeWinsOverTheGrammar) {
  KeyDecoder d;
  d.addSequence(
      "\x1B"
      "D",
      kLeft);                         // would read as Alt-D
  d.addSequence("\x1B[2J", kF1 + 9);  // a prefix that the grammar calls complete on its own: "[2J"
  for (char c : std::string("\x1B"
                            "D"
                            "\x1B[2J"
                            "\x1B"
                            "E"))
    d.feed(static_cast<std::uint8_t>(c));
  d.flush();
  EXPECT_EQ(d.next(), ext(kLeft));
  EXPECT_EQ(d.next(), ext(kF1 + 9));
  EXPECT_EQ(d.next(), ext(0x12)) << "Alt-E is still Alt-E";
}

TEST(KeyDecoder, AnArrowSplitOnASlowLinkIsStillAnArrow) {
  KeyDecoder d;
  d.feed(kEsc);
  d.elapse(80);
  d.feed('[');
  d.feed('D');
  EXPECT_EQ(d.next(), ext(kLeft));
  KeyDecoder quick(true, 20);  // ESCDELAY=20
  quick.feed(kEsc);
  quick.elapse(20);
  EXPECT_EQ(quick.next(), byte(kEsc));
}

TEST(KeyDecoder, LoneEscResolvesAtTheTimeoutAndNotBefore) {
  KeyDecoder d;
  d.feed(kEsc);
  d.elapse(KeyDecoder::kEscapeDelayMs - 1);
  EXPECT_FALSE(d.hasKey());
  EXPECT_TRUE(d.pending());
  d.elapse(1);
  EXPECT_EQ(d.next(), byte(kEsc));
  EXPECT_FALSE(d.pending());
}

TEST(KeyDecoder, SequenceArrivingInPiecesBeforeTheTimeout) {
  KeyDecoder d;
  d.feed(kEsc);
  d.elapse(KeyDecoder::kEscapeDelayMs - 1);
  d.feed('[');
  d.elapse(KeyDecoder::kEscapeDelayMs - 1);  // each byte restarts the wait
  d.feed('D');
  EXPECT_EQ(d.next(), ext(kLeft));
}

TEST(KeyDecoder, DoubleEscIsOneEscThenAPendingOne) {
  auto keys = decode("\x1B\x1B[D");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], byte(kEsc));
  EXPECT_EQ(keys[1], ext(kLeft));
}

// A whole read is decoded at once, with a shortcut for plain text: it gives
// the keys that byte by byte gives, whatever comes before or after the text.
TEST(KeyDecoder, AWholeReadGivesTheKeysOfItsBytesOneByOne) {
  const std::string reads[] = {
      "plain text 123",
      "ab\x1B[Dcd\x1B[3~ef",     // sequences between runs of text
      "ab\x1B",                  // a sequence still pending at the end
      "[Cxy",                    // its rest, in the next read
      "x\r\ny\rb\nc\r",          // CR LF is one Enter, CR b LF two; a CR at the end, then
      "\nz",                     // LF first thing in the next read is part of it
      "\xC3\xA9t\xC3",           // a character split between reads
      "\xA9 \x7F\x08\x01~\x00",  // and the rest; Backspace, control glyphs, NUL
      "\x1Bz",                   // Alt with a letter
  };
  KeyDecoder whole(true), single(true);
  for (const auto& r : reads) {
    whole.feedAll(r);
    for (char c : r) single.feed(static_cast<std::uint8_t>(c));
    std::vector<Key> a, b;
    while (auto k = whole.next()) a.push_back(*k);
    while (auto k = single.next()) b.push_back(*k);
    ASSERT_EQ(a.size(), b.size()) << r;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << r << " key " << i;
    EXPECT_EQ(whole.pending(), single.pending()) << r;
  }
}

TEST(KeyDecoder, BackspaceAndEnterForms) {
  EXPECT_EQ(decode("\x7F"), std::vector<Key>{byte(kBackspace)});
  EXPECT_EQ(decode("\x08"), std::vector<Key>{byte(kBackspace)});
  EXPECT_EQ(decode("\r"), std::vector<Key>{byte(kEnter)});
  EXPECT_EQ(decode("\n"), std::vector<Key>{byte(kEnter)});
  EXPECT_EQ(decode("\r\n"), std::vector<Key>{byte(kEnter)});
  EXPECT_EQ(decode("\n\n"), (std::vector<Key>{byte(kEnter), byte(kEnter)}));
  EXPECT_EQ(decode("\x03"), std::vector<Key>{byte(kCtrlC)});
}

TEST(KeyDecoder, NonAsciiCharactersBecomeCodePage437Bytes) {
  EXPECT_EQ(decode("\xC3\xA9"), std::vector<Key>{byte(0x82)});          // é
  EXPECT_EQ(decode("\xE2\x95\x90"), std::vector<Key>{byte(0xCD)});      // ═
  EXPECT_EQ(decode("\xC2\xA3"), std::vector<Key>{byte(0x9C)});          // £, the lowest lead byte
  EXPECT_EQ(decode("\xC2\xBD"), std::vector<Key>{byte(0xAB)});          // ½
  EXPECT_EQ(decode("\xC3\xA9", false).size(), 2u);                      // Latin-1: two characters
  EXPECT_EQ(decode("\xE9", false), std::vector<Key>{byte(0x82)});       // é in Latin-1
  EXPECT_EQ(decode("\xE2\x82\xAC"), std::vector<Key>{Key::refused()});  // € has no byte
  EXPECT_EQ(decode("\xF0\x9F\x98\x80"), std::vector<Key>{Key::refused()});
  EXPECT_EQ(decode("\xC3"
                   "a"),
            (std::vector<Key>{Key::refused(), byte('a')}));
}

TEST(KeyDecoder, MalformedUtf8AndNulAreRefusedNeverControlKeys) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"overlong LF", "\xC0\x8A"},
      {"overlong Ctrl-C", "\xC0\x83"},
      {"overlong Esc", "\xC0\x9B"},
      {"overlong CR", "\xC0\x8D"},
      {"overlong DEL", "\xC1\xBF"},
      {"three-byte overlong LF", "\xE0\x80\x8A"},
      {"four-byte overlong LF", "\xF0\x80\x80\x8A"},
      {"surrogate", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"no such lead byte", "\xF8\x88\x80\x80\x8A"},
      {"stray continuation", "\x8A"},
      {"NUL (Ctrl-Space)", std::string(1, '\0')},
      {"the glyph of LF", "\xE2\x97\x99"},  // ◙
      {"the glyph of CR", "\xE2\x99\xAA"},  // ♪
  };
  for (const auto& c : cases) {
    std::vector<Key> keys = decode(c.bytes);
    ASSERT_FALSE(keys.empty()) << c.what;
    for (const Key& k : keys) {
      EXPECT_EQ(k.kind, Key::Kind::Refused) << c.what << ": " << codesOf(k);
    }
  }
  // The byte after a malformed start is read afresh.
  EXPECT_EQ(decode("\xE0\x80"
                   "a"),
            (std::vector<Key>{Key::refused(), Key::refused(), byte('a')}));
  EXPECT_EQ(decode("\xF4\x8F\xBF\xBF"), std::vector<Key>{Key::refused()}) << "U+10FFFF: valid, no byte";
  EXPECT_EQ(decode("\xF4\x90"
                   "a"),
            (std::vector<Key>{Key::refused(), Key::refused(), byte('a')}))
      << "past U+10FFFF the byte after F4 starts afresh";
  // A surrogate is no character: ED takes 80..9F only, so each byte of ED A0 80
  // is refused on its own, as a run of bad bytes is, one beep each.
  EXPECT_EQ(decode("\xED\xA0\x80"), (std::vector<Key>{Key::refused(), Key::refused(), Key::refused()}));
  EXPECT_EQ(decode("\xED\x9F\xBF"), std::vector<Key>{Key::refused()}) << "U+D7FF, the last before them: one character";
}

// A character the code page lacks is one refusal, one beep, whatever its lead byte.
TEST(KeyDecoder, ACharacterOutsideTheCodePageIsOneRefusal) {
  // DF and C2 are the highest and lowest lead bytes of two-byte characters.
  for (const char* bytes : {"\xE0\xA4\x80", "\xE1\x80\x80", "\xE2\x82\xAC", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80",
                            "\xD0\x96", "\xDF\x80", "\xDF\xBF", "\xC2\x80",
                            // Past the first planes: the low bits alone would spell U+00C7, the code page's 0x80.
                            "\xF1\x80\x83\x87", "\xF3\xB0\x83\x87", "\xF4\x80\x83\x87"}) {
    EXPECT_EQ(decode(bytes), std::vector<Key>{Key::refused()}) << bytes;
  }
}

// F5 to FF start no sequence, whatever follows: with the continuation bytes of
// an é after it, each byte is refused on its own and no character comes out.
TEST(KeyDecoder, NoByteFromF5UpStartsASequence) {
  for (int lead = 0xF5; lead <= 0xFF; ++lead) {
    std::vector<Key> keys = decode(std::string(1, static_cast<char>(lead)) + "\x80\x83\xA9");
    ASSERT_EQ(keys.size(), 4u) << std::hex << lead;
    for (const Key& k : keys) EXPECT_EQ(k.kind, Key::Kind::Refused) << std::hex << lead << ": " << codesOf(k);
  }
}

}  // namespace
}  // namespace qz
