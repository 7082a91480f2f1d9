// Every terminal description installed on this machine (Debian's ncurses-term
// brings about 1,800): each key string it names decodes to the PC key it means,
// each move the program sends is the description's own with the right count,
// and the menu is drawn with its own sequences and no raw control byte of data.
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
#include "io/console/cell_glyph.h"
#include "io/console/key_decoder.h"
#include "io/console/renderer.h"
#include "io/terminal/capabilities.h"
#include "io/terminal/described_keys.h"
#include "io/terminal/glyphs.h"
#include "io/terminal/terminfo.h"

namespace qz {
namespace {

class InstalledDescriptionSweep : public ::testing::TestWithParam<int> {};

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

// A description as read here, apart from the program's own reader: every
// string this file asks for by name, padding removed.
struct RawDescription {
  std::map<std::string, std::string> strings;
  const std::string& get(const std::string& name) const {
    static const std::string none;
    auto it = strings.find(name);
    return it == strings.end() ? none : it->second;
  }
};

// The moves and edits along a row, the cursor placement and the edits a frame sends.
const char* const kMoveNames[] = {"cup", "cr", "cub1", "cuf1", "el", "dch1", "cub", "cuf", "hpa", "dch", "ich"};

RawDescription readRaw(const std::string& term);
std::string rawWithParameters(const std::string& cap, int p1, int p2 = 0);

// Each move of caps against the description's own string with the count or
// place put in by the terminfo library itself; a name the program drops, or a
// count one off, differs here.
std::vector<std::string> movesDiffer(const TermCaps& caps, const RawDescription& raw) {
  std::vector<std::string> out;
  auto same = [&out](const char* what, const std::string& got, const std::string& wanted) {
    if (got != wanted) out.push_back(std::string(what) + " sends [" + got + "], its description [" + wanted + "]");
  };
  if (!raw.get("cup").empty()) {
    for (auto [r, c] : {std::pair{1, 1}, {1, 80}, {12, 40}, {25, 1}, {25, 80}}) {
      same("cup", caps.moveTo(r, c), rawWithParameters(raw.get("cup"), r - 1, c - 1));
    }
  }
  same("cr", caps.cr, raw.get("cr"));
  same("cub1", caps.cub1, raw.get("cub1"));
  same("cuf1", caps.cuf1, raw.get("cuf1"));
  same("el", caps.el, raw.get("el"));
  same("dch1", caps.dch1, raw.get("dch1"));
  const std::pair<const char*, const std::function<std::string(int)>*> counted[] = {
      {"cub", &caps.cub}, {"cuf", &caps.cuf}, {"hpa", &caps.hpa}, {"dch", &caps.dch}, {"ich", &caps.ich}};
  for (const auto& [name, move] : counted) {
    const std::string& cap = raw.get(name);
    if (cap.empty()) {
      if (*move) out.push_back(std::string(name) + " is used and not in the description");
      continue;
    }
    if (!*move) {
      out.push_back(std::string(name) + " is in the description and not used");
      continue;
    }
    // hpa takes the column counted from 0; the others a count.
    int origin = std::string_view(name) == "hpa" ? 0 : 1;
    for (int n : {1, 2, 9, 79}) same(name, (*move)(n), rawWithParameters(cap, n - 1 + origin));
  }
  return out;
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

// The installed descriptions in shards, each a fixed share of the work (one
// description in kShards), so that ctest runs them side by side and no shard's
// time grows with the number of descriptions installed.
constexpr int kShards = 8;

std::vector<std::string> shardOfInstalled(int shard) {
  std::vector<std::string> all = installedTerminals(), mine;
  for (size_t i = 0; i < all.size(); ++i) {
    if (static_cast<int>(i % kShards) == shard) mine.push_back(all[i]);
  }
  return mine;
}

// Every key a description may name, and the PC key it is: written here from
// the keys' meanings, so that a name the program no longer reads, or reads as
// another key, decodes wrongly for the descriptions that give it.
const std::pair<const char*, Key> kKeyMeanings[] = {
    {"kcuu1", Key::extended(kUp)},       {"kcud1", Key::extended(kDown)},      {"kcub1", Key::extended(kLeft)},
    {"kcuf1", Key::extended(kRight)},    {"khome", Key::extended(kHome)},      {"kend", Key::extended(kEnd)},
    {"kich1", Key::extended(kIns)},      {"kdch1", Key::extended(kDel)},       {"kpp", Key::extended(kPgUp)},
    {"knp", Key::extended(kPgDn)},       {"kLFT", Key::extended(kLeft)},       {"kRIT", Key::extended(kRight)},
    {"kHOM", Key::extended(kHome)},      {"kEND", Key::extended(kEnd)},        {"kIC", Key::extended(kIns)},
    {"kDC", Key::extended(kDel)},        {"kPRV", Key::extended(kPgUp)},       {"kNXT", Key::extended(kPgDn)},
    {"kLFT5", Key::extended(kCtrlLeft)}, {"kRIT5", Key::extended(kCtrlRight)}, {"kEND5", Key::extended(kCtrlEnd)},
    {"kHOM5", Key::extended(kCtrlHome)}, {"kUP5", Key::extended(kCtrlUp)},     {"kDN5", Key::extended(kCtrlDown)},
    {"kPRV5", Key::extended(kCtrlPgUp)}, {"kNXT5", Key::extended(kCtrlPgDn)},  {"kIC5", Key::extended(kCtrlIns)},
    {"kDC5", Key::extended(kCtrlDel)},   {"kf1", Key::extended(kF1)},          {"kf2", Key::extended(kF1 + 1)},
    {"kf3", Key::extended(kF1 + 2)},     {"kf4", Key::extended(kF1 + 3)},      {"kf5", Key::extended(kF1 + 4)},
    {"kf6", Key::extended(kF1 + 5)},     {"kf7", Key::extended(kF1 + 6)},      {"kf8", Key::extended(kF1 + 7)},
    {"kf9", Key::extended(kF1 + 8)},     {"kf10", Key::extended(kF1 + 9)},     {"kf11", Key::extended(kF11)},
    {"kf12", Key::extended(kF12)},       {"kent", Key::ordinary(kEnter)},      {"kpDIV", Key::ordinary('/')},
    {"kpMUL", Key::ordinary('*')},       {"kpSUB", Key::ordinary('-')},        {"kpADD", Key::ordinary('+')},
    {"kpDOT", Key::ordinary('.')},       {"kpZRO", Key::ordinary('0')},
};

TEST_P(InstalledDescriptionSweep, EachDecodesItsKeysAndDrawsWithItsOwnSequences) {
  std::vector<std::string> terms = shardOfInstalled(GetParam());
  if (terms.size() * kShards < 1000) GTEST_SKIP() << "ncurses-term is not installed";
  Screen menu;
  drawMenu(menu);
  size_t keysChecked = 0, drawn = 0;
  std::vector<std::string> failures;
  for (const std::string& term : terms) {
    auto description = terminfo::describe(term.c_str());
    if (!description) continue;
    RawDescription raw = readRaw(term);
    // Keys, by the description as read here: a string that two keys share may
    // decode to either.
    std::map<std::string, std::set<std::string>> meanings;
    for (const auto& [name, key] : kKeyMeanings) {
      const std::string& sequence = raw.get(name);
      if (sequence.size() >= 2 && sequence[0] == '\x1B') meanings[sequence].insert(std::string(key.text()));
    }
    KeyDecoder decoder;
    for (const auto& [sequence, meaning] : describedKeys(*description)) decoder.addSequence(sequence, meaning);
    for (const auto& [sequence, texts] : meanings) {
      for (char c : sequence) decoder.feed(static_cast<std::uint8_t>(c));
      decoder.flush();
      auto key = decoder.next();
      bool ok = key && texts.count(std::string(key->text())) != 0 && !decoder.hasKey();
      if (!ok) failures.push_back(term + " key " + sequence.substr(1) + " gave " + (key ? codesOf(*key) : "none"));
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
        failures.push_back(term + " keypad " + std::string(sequence + 1) + " gave " + (key ? codesOf(*key) : "none"));
      }
      decoder.discardKeys();
    }
    if (!refusalOf(description, term, "quillzap").empty()) continue;  // refused at start
    // The menu frame, outside UTF-8 so that line drawing is used where there is one.
    auto caps = capabilitiesOf(*description, term, Multiplexer::None, glyphsOfLocale(false));
    for (const std::string& why : movesDiffer(caps, raw)) failures.push_back(term + " " + why);
    Renderer renderer(caps);
    std::string out = renderer.frame(menu, 25, 80);
    if (std::string why = strayBytes(out, caps); !why.empty()) failures.push_back(term + " frame: " + why);
    if (!caps.enableAcs.empty() && out.rfind(caps.keypadOn + caps.enableAcs, 0) != 0) {
      failures.push_back(term + " frame does not begin with enacs");
    }
    ++drawn;
  }
  std::printf("shard %d: %zu descriptions, %zu key strings checked, %zu menus drawn, %zu failures\n", GetParam(),
              terms.size(), keysChecked, drawn, failures.size());
  for (size_t i = 0; i < failures.size() && i < 20; ++i) ADD_FAILURE() << failures[i];
  EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Shard, InstalledDescriptionSweep, ::testing::Range(0, kShards));

// One description of each shape a move takes among the installed ones, by
// name, so that a miscounted move fails however the shards fall: VT52's cup
// adds 32 to the row and column, adm3a's too, hpa in a non-ANSI form.
TEST(TerminfoSweep, NonAnsiMovesAreTheDescriptionsOwn) {
  size_t checked = 0;
  for (const char* term : {"vt52", "adm3a", "wy50", "hp2621", "ibm3161", "tvi950", "ansi", "xterm"}) {
    auto description = terminfo::describe(term);
    if (!description || !refusalOf(description, term, "quillzap").empty()) continue;
    auto caps = capabilitiesOf(*description, term, Multiplexer::None, glyphsOfLocale(false));
    for (const std::string& why : movesDiffer(caps, readRaw(term))) ADD_FAILURE() << term << " " << why;
    ++checked;
  }
  if (checked < 3) GTEST_SKIP() << "too few of these descriptions installed (Debian's ncurses-term has them)";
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

  EXPECT_EQ(cellGlyph(*caps, 0xCD), (CellGlyph{true, "q"})) << "the terminal's line drawing";
  EXPECT_EQ(cellGlyph(*caps, 0x82), (CellGlyph{false, "\xE9"}));
  TermCaps plain = *caps;
  plain.acs.clear();
  EXPECT_EQ(cellGlyph(plain, 0xCD), (CellGlyph{false, "="}));
  EXPECT_EQ(cellGlyph(plain, 0xC4), (CellGlyph{false, "-"}));
  EXPECT_EQ(cellGlyph(plain, 0xBA), (CellGlyph{false, "|"}));
}

}  // namespace
}  // namespace qz

// The terminfo header defines short macro names; it comes after everything else.
#include <term.h>
#undef bell
#undef lines
#undef columns

namespace qz {
namespace {

using terminfo::withoutPadding;

RawDescription readRaw(const std::string& term) {
  RawDescription raw;
  int err = 0;
  if (setupterm(term.c_str(), -1, &err) != 0) return raw;
  auto read = [&raw](const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0') {
      raw.strings.emplace(name, withoutPadding(value));
    }
  };
  for (const auto& [name, key] : kKeyMeanings) read(name);
  for (const char* name : kMoveNames) read(name);
  del_curterm(cur_term);
  return raw;
}

std::string rawWithParameters(const std::string& cap, int p1, int p2) {
  const char* out = tiparm(cap.c_str(), p1, p2);
  return out == nullptr ? std::string() : withoutPadding(out);
}

}  // namespace
}  // namespace qz
