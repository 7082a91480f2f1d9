// Every terminal description installed on this machine (Debian's ncurses-term
// brings about 1,800), in one run: each key string it names decodes to the PC
// key it means, and the menu is drawn with its own sequences and no raw control
// byte of data.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "control/menu.h"
#include "io/console/key_decoder.h"
#include "io/console/renderer.h"
#include "io/terminal/capabilities.h"
#include "io/terminal/described_keys.h"
#include "io/terminal/glyphs.h"
#include "io/terminal/terminfo.h"

namespace qz {
namespace {

// The installed description of term as the program takes it, outside UTF-8.
std::optional<TermCaps> describedCaps(const char* term, bool utf8) {
  auto d = terminfo::describe(term);
  if (!d) return std::nullopt;
  return capabilitiesOf(*d, term, Multiplexer::None, glyphsOfLocale(utf8));
}

std::vector<std::string> installedTerminals() {
  std::vector<std::string> names;
  FILE* toe = popen("toe -a 2>/dev/null", "r");
  if (toe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, toe) != nullptr) {
    std::string name(line, std::strcspn(line, " \t\n"));
    if (!name.empty()) names.push_back(name);
  }
  pclose(toe);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// The first failure in the bytes, or "" when every control byte starts one of
// the description's own strings.
std::string strayBytes(const std::string& out, const TermCaps& caps) {
  std::vector<std::string> allowed = {caps.resetAttributes, caps.clear,    caps.hideCursor, caps.showCursor,
                                      caps.enableAcs,       caps.acsOn,    caps.acsOff,     caps.bell,
                                      caps.resetShape,      caps.keypadOn, caps.keypadOff};
  if (caps.shape) {
    allowed.push_back(caps.shape(CursorShape::Underline));
    allowed.push_back(caps.shape(CursorShape::HalfBlock));
  }
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) allowed.push_back(caps.moveTo(r, c));
  }
  for (const std::string& s : {caps.cr, caps.cub1, caps.cuf1, caps.el, caps.dch1}) allowed.push_back(s);
  for (const auto* counted : {&caps.cub, &caps.cuf, &caps.hpa, &caps.dch, &caps.ich}) {
    for (int n = 1; *counted && n <= Screen::kCols; ++n) allowed.push_back((*counted)(n));
  }
  std::erase_if(allowed, [](const std::string& a) { return a.empty(); });
  std::map<char, std::vector<std::string>> byFirst;
  for (auto& a : allowed) byFirst[a[0]].push_back(std::move(a));
  for (size_t i = 0; i < out.size();) {
    size_t longest = 0;
    for (const auto& a : byFirst[out[i]]) {
      if (a.size() > longest && out.compare(i, a.size(), a) == 0) longest = a.size();
    }
    auto b = static_cast<unsigned char>(out[i]);
    if (longest == 0 && (b < 0x20 || b == 0x7F)) return "byte " + std::to_string(b) + " at " + std::to_string(i);
    i += std::max<size_t>(longest, 1);
  }
  return {};
}

TEST(TerminfoSweep, EveryInstalledDescriptionDecodesItsKeysAndDrawsWithItsOwnSequences) {
  std::vector<std::string> terms = installedTerminals();
  if (terms.size() < 1000) GTEST_SKIP() << "ncurses-term is not installed (" << terms.size() << " descriptions)";
  Screen menu;
  drawMenu(menu);
  size_t keysChecked = 0, drawn = 0, refused = 0, refusedPrinters = 0;
  std::vector<std::string> failures;
  for (const std::string& term : terms) {
    // Keys: a string that two keys share may decode to either.
    std::map<std::string, std::set<std::string>> meanings;
    KeyDecoder decoder;
    auto description = terminfo::describe(term.c_str());
    if (!description) continue;
    for (const auto& [sequence, meaning] : describedKeys(*description)) {
      meanings[sequence].insert(std::string(meaning.text()));
      decoder.addSequence(sequence, meaning);
    }
    for (const auto& [sequence, texts] : meanings) {
      for (char c : sequence) decoder.feed(static_cast<std::uint8_t>(c));
      decoder.flush();
      auto key = decoder.next();
      bool ok = key && texts.count(std::string(key->text())) != 0 && !decoder.hasKey();
      if (!ok) failures.push_back(term + " key " + sequence.substr(1) + " gave " + (key ? describe(*key) : "none"));
      decoder.discardKeys();
      ++keysChecked;
    }
    // The keypad's Enter and / * - + in application mode, where the description
    // does not give the string, or its beginning (vi200's Del is ESC O), to another key.
    for (auto [sequence, c] :
         {std::pair{"\x1BOM", '\r'}, {"\x1BOo", '/'}, {"\x1BOj", '*'}, {"\x1BOm", '-'}, {"\x1BOk", '+'}}) {
      std::string_view keypad = sequence;
      auto takenBefore = [keypad](const auto& named) { return keypad.starts_with(named.first); };
      if (std::any_of(meanings.begin(), meanings.end(), takenBefore)) continue;
      decoder.feedAll(sequence);
      decoder.flush();
      auto key = decoder.next();
      if (!key || *key != Key::ordinary(static_cast<std::uint8_t>(c))) {
        failures.push_back(term + " keypad " + std::string(sequence + 1) + " gave " + (key ? describe(*key) : "none"));
      }
      decoder.discardKeys();
    }
    // The menu frame, outside UTF-8 so that line drawing is used where there is one.
    if (!refusalOf(description, term, "quillzap").empty()) {
      ++refused;  // the program refuses such a terminal at start
      refusedPrinters += description->hardCopy;
      continue;
    }
    auto caps = capabilitiesOf(*description, term, Multiplexer::None, glyphsOfLocale(false));
    Renderer renderer(caps);
    std::string out = renderer.frame(menu, 25, 80);
    if (std::string why = strayBytes(out, caps); !why.empty()) failures.push_back(term + " frame: " + why);
    if (!caps.enableAcs.empty() && out.rfind(caps.keypadOn + caps.enableAcs, 0) != 0) {
      failures.push_back(term + " frame does not begin with enacs");
    }
    ++drawn;
  }
  std::printf(
      "%zu descriptions, %zu key strings checked, %zu menus drawn, %zu refused (%zu of them printers), %zu failures\n",
      terms.size(), keysChecked, drawn, refused, refusedPrinters, failures.size());
  for (size_t i = 0; i < failures.size() && i < 20; ++i) ADD_FAILURE() << failures[i];
  EXPECT_TRUE(failures.empty());
}

// The descriptions people run most, by name: line drawing after enacs, their own
// cursor movement, and the Linux console's own cursor shapes.
TEST(TerminfoSweep, CommonDescriptionsByName) {
  struct Case {
    const char* term;
    bool hasEnacs;
  } cases[] = {{"screen", true}, {"vt100", true}, {"linux", true}, {"xterm", false}};
  Screen menu;
  drawMenu(menu);
  for (const auto& c : cases) {
    auto caps = describedCaps(c.term, false);
    if (!caps) continue;  // not installed
    Renderer renderer(*caps);
    std::string out = renderer.frame(menu, 25, 80);
    EXPECT_EQ(!caps->enableAcs.empty(), c.hasEnacs) << c.term;
    EXPECT_EQ(out.rfind(caps->keypadOn + caps->enableAcs, 0), 0u) << c.term << ": the keypad, then enacs, come first";
    EXPECT_NE(out.find(caps->acsOn + "lqqqqqqqqqk"), std::string::npos) << c.term << ": the small box top";
    EXPECT_EQ(strayBytes(out, *caps), "") << c.term;
  }
  auto linux = describedCaps("linux", false);
  if (linux) {
    EXPECT_EQ(linux->shape(CursorShape::Underline), "\x1B[?2c");
    EXPECT_EQ(linux->shape(CursorShape::HalfBlock), "\x1B[?4c");
    EXPECT_EQ(linux->resetShape, "\x1B[?0c");
  }
  auto xterm = describedCaps("xterm", true);
  if (xterm) {
    EXPECT_EQ(xterm->resetShape, "\x1B[2 q") << "the shape its description gives back (Se)";
  }
}

// An 8-bit locale shows the glyphs its character set has, line drawing for the
// boxes it lacks, and ASCII last, with double lines apart from single ones.
TEST(TerminfoSweep, ALatin1LocaleShowsItsOwnCharacters) {
  std::string old = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") == nullptr) GTEST_SKIP() << "no en_US.ISO-8859-1 locale";
  auto caps = describedCaps("xterm", false);
  std::setlocale(LC_CTYPE, old.c_str());
  ASSERT_TRUE(caps.has_value());
  const std::pair<std::uint8_t, const char*> latin1[] = {{0x82, "\xE9"}, {0x80, "\xC7"}, {0x9C, "\xA3"}, {0x98, "\xFF"},
                                                         {0xE6, "\xB5"}, {0xF8, "\xB0"}, {'A', "A"}};
  for (const auto& [b, shown] : latin1) EXPECT_EQ((*caps->glyphs)[b], shown) << int(b);
  EXPECT_EQ((*caps->glyphs)[0xCD], "") << "no double line in Latin-1";
  for (int b = 0; b < 256; ++b) {
    for (char c : (*caps->glyphs)[b]) {
      auto u = static_cast<unsigned char>(c);
      EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "glyph of " << b << " holds a control byte";
    }
  }

  Renderer withLines(*caps);
  EXPECT_EQ(withLines.glyph(0xCD), caps->acsOn + "q") << "the terminal's line drawing";
  EXPECT_EQ(withLines.glyph(0x82), caps->acsOff + "\xE9");
  TermCaps plain = *caps;
  plain.acs.clear();
  Renderer ascii(plain);
  EXPECT_EQ(ascii.glyph(0xCD), "=");
  EXPECT_EQ(ascii.glyph(0xC4), "-");
  EXPECT_EQ(ascii.glyph(0xBA), "|");
}

}  // namespace
}  // namespace qz
